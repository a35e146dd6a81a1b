# The layers of the tree, bottom up: the one place their order is written. Each row is a library
# target (or a program) with the folders and files its sources are in, and what it may use: the
# rows below it and the outside libraries. "May use" reaches on through what those may use. Every
# check reads this table (cmake/QorLayering.cmake): the link checks of the build, in every tree,
# and the include check of scripts/check-layering.sh.
#
#   IN    folders (with the folders below them) and files (`*` within one folder); where two
#         entries hold a file, the longer one gets it
#   ALSO  targets built from the same sources or bundled into the row's library, under its rules
#   OF    a part of another target's library with rules of its own: the part may use the rest of
#         the library, not the other way round; whoever may use the library may use the part
#
# The outside libraries: the headers they bring and the names a target links them by. Threads,
# libm and linker flags are everyone's. Where a header is brought by two entries (FLTK's key codes
# are FLTK's too), a row that may use either may include it.
qor_outside(Boost     HEADERS boost/                LINKS Boost::boost)
qor_outside(FriBidi   HEADERS fribidi.h             LINKS PkgConfig::FRIBIDI)
qor_outside(zlib      HEADERS zlib.h                LINKS ZLIB::ZLIB)
qor_outside(PNG       HEADERS png.h                 LINKS PNG::PNG)
qor_outside(JPEG      HEADERS jpeglib.h jerror.h    LINKS JPEG::JPEG)
qor_outside(GIF       HEADERS gif_lib.h             LINKS GIF::GIF)
qor_outside(TIFF      HEADERS tiffio.h tiff.h       LINKS TIFF::TIFF)
qor_outside(qrencode  HEADERS qrencode.h            LINKS PkgConfig::QRENCODE)
qor_outside(Duktape   HEADERS duktape.h duk_config.h duk_config_shipped.h)
qor_outside(FreeType  HEADERS ft2build.h freetype/  LINKS Freetype::Freetype)
qor_outside(X11       HEADERS X11/                  LINKS X11::X11 X11 Xext SM ICE)
qor_outside(FLTK      HEADERS FL/                   LINKS fltk fltk_images)
# FLTK's key and event numbers alone: its header of constants, nothing to link
qor_outside(FLTKKeys  HEADERS FL/Enumerations.H)
qor_outside(dl        HEADERS dlfcn.h               LINKS dl)

# The headers of the compiler and the system, which every row may include; an include of any other
# header that is neither the tree's nor an outside library's fails the include check.
qor_system_headers(C
  assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h
  setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h stdint.h stdio.h stdlib.h
  stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h wctype.h)
qor_system_headers(C++
  algorithm any array atomic bitset cassert ccomplex cctype cerrno cfenv cfloat charconv chrono
  cinttypes ciso646 climits clocale cmath codecvt complex condition_variable csetjmp csignal
  cstdalign cstdarg cstdbool cstddef cstdint cstdio cstdlib cstring ctgmath ctime cuchar cwchar
  cwctype deque exception execution filesystem forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map memory
  memory_resource mutex new numeric optional ostream queue random ratio regex scoped_allocator set
  shared_mutex sstream stack stdexcept streambuf string string_view strstream system_error thread
  tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector)
# POSIX beyond C (dlfcn.h is the dl entry's above: only rows that may use dl include it)
qor_system_headers(POSIX
  aio.h arpa/inet.h cpio.h dirent.h fcntl.h fmtmsg.h fnmatch.h ftw.h glob.h grp.h iconv.h
  langinfo.h libgen.h monetary.h mqueue.h ndbm.h net/if.h netdb.h netinet/in.h netinet/tcp.h
  nl_types.h poll.h pthread.h pwd.h regex.h sched.h search.h semaphore.h spawn.h strings.h
  stropts.h sys/ipc.h sys/mman.h sys/msg.h sys/resource.h sys/select.h sys/sem.h sys/shm.h
  sys/socket.h sys/stat.h sys/statvfs.h sys/time.h sys/times.h sys/types.h sys/uio.h sys/un.h
  sys/utsname.h sys/wait.h syslog.h tar.h termios.h trace.h ulimit.h unistd.h utime.h utmpx.h
  wordexp.h)
# Linux and its C library beyond POSIX: the kernel's interface headers (linux/: netlink, socket
# diagnostics, ...), interface addresses, eventfd and flock
qor_system_headers(Linux
  linux/ ifaddrs.h sys/eventfd.h sys/file.h)

#         row                 source folders and files             may use
qor_layer(qorbase             IN src/common/base src/common/fs src/common/catalog.* src/common/version.*
                                                                   USES Boost FriBidi zlib)
qor_layer(html OF qorbase     IN src/common/html)
qor_layer(qorstyle            IN src/common/css src/common/geometry src/common/csscache.*
                                                                   USES qorbase)
qor_layer(qorimage            IN src/common/image                  USES qorbase PNG JPEG)
qor_layer(qorgif              IN src/common/image/gif_*            USES qorimage GIF)
qor_layer(qorengine           IN src/common/engine                 USES qorstyle)
qor_layer(qorenginestub       IN src/common/stub                   USES qorengine qorimage)
qor_layer(qornet              IN src/common/net                    USES qorbase)
qor_layer(qoripc              IN src/ipc                           USES qorbase
                              ALSO qoripc_objects qoripc_shared qoripc_choice)
qor_layer(qortemplate         IN src/template                      USES qoripc)
qor_layer(qorscript           IN src/script                        USES qortemplate qornet Duktape
                              ALSO qorduktape)
qor_layer(qoraztec            IN aztec/src                         USES qorbase)
qor_layer(qoraztecbarcode     IN aztec/src/encode_aztec.*          USES qoraztec qorimage)
qor_layer(qorbarcode          IN src/barcode                       USES qoraztecbarcode qrencode)
qor_layer(qorgui              IN src/service                       USES qortemplate)
qor_layer(qorgui_remote       IN src/service/ui_remote.*           USES qorgui)
qor_layer(ui_adapt            IN src/service/ui_adapt.*            USES qorgui FLTK)
qor_layer(qorprt              IN src/prt                           USES qorengine qorbarcode qorgif FreeType)
qor_layer(qorprtclient        IN src/prt/client                    USES qorgui)
# the display-free halves of the screen's widgets take FLTK's event and key numbers, nothing more
qor_layer(qortextinput        IN src/gui/textinput                 USES qorstyle FLTKKeys)
qor_layer(qorwidgets          IN src/gui/widgets                   USES qortextinput qorimage FLTK X11)
qor_layer(qorscreenimages     IN src/gui/images                    USES qorwidgets qorgif)
qor_layer(qorpin              IN src/gui/pin                       USES qoripc FLTKKeys)
# the pads define the functions qorpin declares (gui/pin/pin_pad.h) for the program that links one
qor_layer(qorpinpadstub       IN src/gui/pin/pin_pad_stub.*        USES qorpin
                              ALSO qorpinpadstub_whole)
qor_layer(qorpintimeouts      IN src/gui/pin_timeouts              USES qorpin qorwidgets)
qor_layer(qorsignature        IN src/gui/signature                 USES qorimage qoripc TIFF FLTKKeys)
qor_layer(qorinputplugins     IN src/gui/plugins                   USES qorbase dl)
qor_layer(qorhtmlwidget       IN src/gui                           USES qorengine qorscreenimages qorbarcode qorpintimeouts
                                                                        qorsignature qorinputplugins)
# the viewer's logic: its files and results below, its test data and command port on them
qor_layer(qorviewer           IN viewer/files viewer/results       USES qoripc qorimage)
qor_layer(viewertestdata OF qorviewer IN viewer/testdata)
qor_layer(viewerport OF qorviewer IN viewer/port)
qor_layer(qorviewertools      IN viewer/tools                      USES qorviewer qorwidgets)
qor_layer(qorviewerpinpad     IN viewer/tools/pin_pad_window.*     USES qorwidgets qorpin)
qor_layer(qorviewerprinter    IN viewer/printer                    USES qorviewer qorprt qortemplate qorwidgets)
qor_layer(qorviewerapp        IN viewer/app                        USES qorviewertools qorviewerprinter qorscript
                                                                        qorhtmlwidget ui_adapt)
qor_layer(panelscope          IN viewer/main.cpp                   USES qorviewerapp qorviewerpinpad)
# the terminal's platform libraries (their interfaces, and our stand-ins for them) and the terminal
qor_layer(qorplatforminfo     IN terminal/platforminfo.h terminal/standins/platforminfo.c)
qor_layer(qorsec              IN terminal/standins/qorsec.c)
qor_layer(qorterminalplatform                                      USES qorplatforminfo qorsec)
qor_layer(qorstandin_log      IN terminal/liblog_api.h terminal/standins/liblog.c
                              ALSO qorstandin_log_noversion qorstandin_log_novprintf)
qor_layer(fakeifaddrs         IN terminal/standins/fakeifaddrs.c)
qor_layer(qorterminallog      IN terminal/log_binding.*            USES qorbase qorstandin_log dl)
qor_layer(qoraddrshow         IN terminal/address_screen.*         USES qorgui qorterminalplatform)
qor_layer(addrshow            IN terminal/main.cpp                 USES qoraddrshow qorgui_remote qorprtclient
                                                                        qorterminallog)
# the tools, and what they share about their command lines
qor_layer(qortoolcli          IN tools/command_line.*)
qor_layer(htmldump            IN tools/htmldump.cpp                USES qorenginestub qortoolcli)
qor_layer(dialogshot          IN tools/dialogshot.cpp              USES qorhtmlwidget qorpinpadstub qortoolcli)
qor_layer(prtrender           IN tools/prtrender.cpp               USES qorprt qortoolcli)
