// LeakSanitizer's default suppressions for a program that opens the X display under the sanitizer
// (the suites of the screen layer and the viewer, and the programs they start: dialogshot,
// panelscope; the screen benchmarks). The lifetime caches of the X11, Xft, fontconfig and FLTK
// libraries (display connection, font and colour tables) are never freed by design: leaks reported
// inside them are theirs, not ours. Linked only in sanitizer builds (qor_toolkit_leak_suppressions),
// never into a library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\n"
           "leak:libXft.so\n"
           "leak:libfontconfig.so\n"
           "leak:libfltk.so\n"
           "leak:libfltk_images.so\n";
}
