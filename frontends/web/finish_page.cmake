# Writes PAGE/sw.js from TEMPLATE with the hash of the page's files as its cache version.
set(files index.html page.js page.css print.html print.js manifest.webmanifest icon.svg
          farnglocke.js farnglocke.wasm farnglocke-asyncify.js farnglocke-asyncify.wasm)
set(all "")
foreach(file ${files})
  file(SHA256 ${PAGE}/${file} hash)
  string(APPEND all "${hash}")
endforeach()
file(READ ${TEMPLATE} template)
string(SHA256 version "${all}${template}")
string(SUBSTRING ${version} 0 16 version)
string(REPLACE "@BUILD_HASH@" "${version}" worker "${template}")
file(WRITE ${PAGE}/sw.js "${worker}")
