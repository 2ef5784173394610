# Compiler settings of the browser build, before any target is made.
# The save reader and the settings code report bad input by exceptions, which
# the browser runs natively (no JavaScript trampoline around every call that
# may throw); three headers fill in what its C and C++ libraries lack. EM_ASM's
# $0 arguments are the toolchain's own syntax.
add_compile_options(-fwasm-exceptions -Wno-dollar-in-identifier-extension -Wno-gnu-zero-variadic-macro-arguments)
foreach(h CharConvFloats.h RenameAt2.h MallInfo2.h)
  add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/${h}")
endforeach()
add_link_options(-fwasm-exceptions)
