# Writes OUTPUT, a C++ file holding the files FILES (in DIR, names separated
# by commas) as the live view's assets. Run at build time, so an edited page
# is built in.
string(REPLACE "," ";" FILES "${FILES}")
set(entries "")
foreach(name IN LISTS FILES)
  file(READ "${DIR}/${name}" content)
  if(name MATCHES "\\.html$")
    set(type "text/html; charset=utf-8")
  elseif(name MATCHES "\\.css$")
    set(type "text/css; charset=utf-8")
  else()
    set(type "text/javascript; charset=utf-8")
  endif()
  string(APPEND entries "    {\"/${name}\", \"${type}\", R\"quenda_asset(${content})quenda_asset\"},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from fronts/web by embed_web_assets.cmake.
#include \"web_assets.h\"

namespace quenda::vprinter {
namespace {
constexpr WebAsset kAssets[] = {
${entries}};
}  // namespace

const WebAsset* find_web_asset(std::string_view path) {
    for (const WebAsset& asset : kAssets)
        if (asset.path == path) return &asset;
    return nullptr;
}

}  // namespace quenda::vprinter
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
