// The object library qorgtestpch exists for its precompiled GoogleTest headers; a target needs one source.
