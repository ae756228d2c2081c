# SPDX-License-Identifier: GPL-2.0-or-later
# The program calls Qt's public API only, so that it runs on every build of the Qt it was built
# for: none of the symbols it takes from Qt is of the version Qt gives its private API.
#   cmake -DPROGRAMM=<program> -DOBJDUMP=<objdump> -P ohne_privates.cmake
execute_process(COMMAND ${OBJDUMP} --dynamic-syms "${PROGRAMM}"
    OUTPUT_VARIABLE symbole ERROR_VARIABLE fehler RESULT_VARIABLE ende)
if(NOT ende EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} --dynamic-syms ${PROGRAMM}: ${fehler}")
endif()
# Qt versions its symbols: without Qt_6 among them, the check below would prove nothing.
if(NOT symbole MATCHES "Qt_6")
    message(FATAL_ERROR "no symbol of Qt 6 in ${PROGRAMM}")
endif()
string(REGEX MATCHALL "[^\n]*Qt_6_PRIVATE_API[^\n]*" privat "${symbole}")
if(privat)
    list(JOIN privat "\n" privat)
    message(FATAL_ERROR "the program uses Qt's private API:\n${privat}")
endif()
