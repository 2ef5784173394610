# Writes a C++ source holding the bytes of each compiled catalogue (cmake -P).
# In: OUTPUT (the .cpp), MO_DIR (where <code>.mo are), CODES (the codes, comma-separated).
string(REPLACE "," ";" CODES "${CODES}")
set(body "")
set(table "")
set(i 0)
foreach(code IN LISTS CODES)
  file(READ "${MO_DIR}/${code}.mo" hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "${MO_DIR}/${code}.mo is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Lines of 16 bytes keep the generated file readable.
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "const unsigned char k${i}[] = {\n    ${bytes}};\n")
  string(APPEND table "    {\"${code}\", {reinterpret_cast<const char*>(k${i}), sizeof k${i}}},\n")
  math(EXPR i "${i} + 1")
endforeach()
if(i EQUAL 0)
  set(table "    {}\n")
  set(count 0)
else()
  set(count ${i})
endif()
set(text "// Written by the build from po/ (src/engine/text/EmbedCatalogues.cmake); not to be edited.
#include \"engine/text/BuiltInCatalogues.h\"

namespace engine::builtin {
namespace {
${body}
const Catalogue kAll[] = {
${table}};
}  // namespace

std::span<const Catalogue> Catalogues() { return std::span<const Catalogue>(kAll, ${count}); }

}  // namespace engine::builtin
")
# Rewritten only when it changes, so that an unchanged catalogue recompiles nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
