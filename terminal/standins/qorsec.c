// Stand-in for the terminal's security library: the program lists it among the libraries it
// needs and calls none of its functions, so the stand-in defines nothing.
