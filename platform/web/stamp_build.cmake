# Writes the page's index.html and service worker (sw.js) into the web build
# with the build's version: a digest of every file the worker keeps, so that
# any change makes a new version, and the page and its worker name the same.
#   cmake -DSOURCE=platform/web -DBUILD=build-web -DFILES="turfwick.js;..." -P stamp_build.cmake
set(digests "")
foreach(template index.html sw.js)
  file(SHA256 ${SOURCE}/${template} digest)
  string(APPEND digests ${digest})
endforeach()
set(quoted "'index.html'")
foreach(name ${FILES})
  file(SHA256 ${BUILD}/${name} digest)
  string(APPEND digests ${digest})
  string(APPEND quoted ", '${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
foreach(template index.html sw.js)
  file(READ ${SOURCE}/${template} text)
  string(REPLACE "@TURFWICK_BUILD@" ${version} text "${text}")
  string(REPLACE "@TURFWICK_FILES@" "${quoted}" text "${text}")
  file(WRITE ${BUILD}/${template} "${text}")
endforeach()
