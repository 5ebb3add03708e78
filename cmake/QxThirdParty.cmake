# Third-party libraries built from Debian's own source packages
# (scripts/debian-source.sh), static, with only what the utility uses:
#  - libcurl speaking FTP alone: no TLS, HTTP, SSH, LDAP, IDN, PSL or zlib.
#    For Windows (Debian has no mingw build of it), and for Linux too,
#    because Debian's shared libcurl brings its TLS, LDAP, SSH, RTMP and
#    Kerberos libraries into every start of the utility, which speaks
#    plain FTP only. QX_SYSTEM_CURL takes the system's instead;
#  - libzip with deflate and bzip2 and no encryption (the update archives
#    have none), and libbz2: Debian's shared libzip brings its crypto
#    library (libcrypto, about 4 MB mapped) into every start of the
#    utility, and Windows has no libzip at all. Deflate goes through the
#    system's zlib (on Windows Debian's mingw build). QX_SYSTEM_LIBZIP takes
#    the system's libzip instead;
#  - for Windows libsodium, with its own configure script (Debian has no
#    mingw build of it; QX_SYSTEM_SODIUM: the system's).
# On a build machine that is not Debian (a Windows one with MSYS2 or vcpkg)
# both options default to the system's libraries.
# They are built while the build folder is configured, into
# QX_THIRDPARTY_DIR, once: a later configure finds them built (a stamp per
# library records the source version, options and compiler) and goes on.
# The first one fetches the sources (a few MB) and takes one to four
# minutes on two cores. CMake then finds them as it would the system's:
# CURL::libcurl through curl's own package file, the target
# QxThirdParty::libzip for libzip, QxThirdParty::sodium for libsodium.

if(EXISTS /etc/debian_version)
  set(qx_tp_default_system OFF)
else()
  set(qx_tp_default_system ON)
endif()
option(QX_SYSTEM_CURL
  "Use the system's libcurl instead of the FTP-only one built from Debian's source"
  ${qx_tp_default_system})
option(QX_SYSTEM_SODIUM
  "Windows build: use the system's libsodium instead of the one built from Debian's source"
  ${qx_tp_default_system})
option(QX_SYSTEM_LIBZIP
  "Use the system's libzip instead of the one built from Debian's source"
  ${qx_tp_default_system})
set(QX_THIRDPARTY_DIR ${CMAKE_BINARY_DIR}/thirdparty CACHE PATH
  "Where the third-party libraries are fetched, built and installed")

set(qx_tp_source ${QX_THIRDPARTY_DIR}/source)
set(qx_tp_prefix ${QX_THIRDPARTY_DIR}/install)
set(qx_tp_patches ${CMAKE_CURRENT_LIST_DIR}/thirdparty)

# The Debian source packages, unpacked with Debian's patches applied, then
# `patch` (a file of cmake/thirdparty/) when one is named. A package whose
# patch has changed since it was applied is unpacked anew.
function(qx_thirdparty_source package)
  cmake_parse_arguments(arg "" "PATCH" "" ${ARGN})
  set(dir ${qx_tp_source}/${package})
  set(mark ${dir}/.qx-patch)
  set(want "")
  if(arg_PATCH)
    file(SHA256 ${qx_tp_patches}/${arg_PATCH} want)
  endif()
  if(EXISTS ${dir})
    set(have "")
    if(EXISTS ${mark})
      file(READ ${mark} have)
    endif()
    if(NOT have STREQUAL want)
      file(REMOVE_RECURSE ${dir})
    endif()
  endif()
  if(NOT EXISTS ${dir}/debian/changelog)
    # All this build needs in one go (one update of the package lists);
    # those unpacked already are kept.
    message(STATUS "Fetching Debian's source of ${qx_tp_packages}")
    execute_process(
      COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/debian-source.sh ${qx_tp_source} ${qx_tp_packages}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc)
      message(FATAL_ERROR "Fetching Debian's source of ${qx_tp_packages} failed:\n${out}")
    endif()
    if(arg_PATCH)
      execute_process(
        COMMAND patch -p1 --forward --input ${qx_tp_patches}/${arg_PATCH}
        WORKING_DIRECTORY ${dir}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(rc)
        message(FATAL_ERROR "${arg_PATCH} does not apply to ${dir}:\n${out}")
      endif()
    endif()
    file(WRITE ${mark} "${want}")
  endif()
  file(STRINGS ${dir}/debian/changelog first LIMIT_COUNT 1)
  string(REGEX MATCH "\\(([^)]*)\\)" version "${first}")
  set(qx_tp_${package}_version "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Configures, builds and installs one package into the prefix with this
# build's compilers (the toolchain file of a cross build), unless its stamp
# says that this very build is there already. A CMake project by default;
# with CONFIGURE_SCRIPT one built by its own configure script (autotools),
# out of its source folder, for this build's target.
#   qx_thirdparty_build(<name> <source folder> <version> [CONFIGURE_SCRIPT] [options])
function(qx_thirdparty_build name source version)
  cmake_parse_arguments(arg "CONFIGURE_SCRIPT" "" "" ${ARGN})
  set(build ${QX_THIRDPARTY_DIR}/build/${name})
  if(arg_CONFIGURE_SCRIPT)
    set(compiler ${CMAKE_C_COMPILER})
    if(CMAKE_C_COMPILER_LAUNCHER)
      set(compiler "${CMAKE_C_COMPILER_LAUNCHER} ${CMAKE_C_COMPILER}")
    endif()
    set(args --prefix=${qx_tp_prefix} --libdir=${qx_tp_prefix}/lib --disable-shared
      --enable-static --with-pic)
    if(CMAKE_CROSSCOMPILING AND QX_MINGW_TRIPLET)
      list(APPEND args --host=${QX_MINGW_TRIPLET})
    endif()
    list(APPEND args ${arg_UNPARSED_ARGUMENTS})
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    if(NOT EXISTS ${source}/configure)
      # A source as kept in its repository: the script is made first.
      execute_process(COMMAND autoreconf -ivf WORKING_DIRECTORY ${source}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(rc)
        message(FATAL_ERROR "autoreconf in ${source} failed (autoconf, automake, libtool):\n${out}")
      endif()
    endif()
    set(configure ${CMAKE_COMMAND} -E env "CC=${compiler}" "CFLAGS=-O2" ${source}/configure ${args})
    set(make make -j${cores} install)
    set(signature_extra "${compiler}")
  else()
    set(args -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=${qx_tp_prefix}
      -DCMAKE_PREFIX_PATH=${qx_tp_prefix} -DBUILD_SHARED_LIBS=OFF
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_INSTALL_LIBDIR=lib)
    if(CMAKE_TOOLCHAIN_FILE)
      list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
    else()
      list(APPEND args -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
    endif()
    if(CMAKE_C_COMPILER_LAUNCHER)
      list(APPEND args -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER})
    endif()
    list(APPEND args ${arg_UNPARSED_ARGUMENTS})
    set(configure ${CMAKE_COMMAND} -S ${source} -B ${build} ${args})
    set(make ${CMAKE_COMMAND} --build ${build} --target install)
    set(signature_extra "")
  endif()

  set(stamp ${qx_tp_prefix}/stamps/${name})
  string(SHA256 signature
    "${version};${args};${CMAKE_C_COMPILER_ID};${CMAKE_C_COMPILER_VERSION}${signature_extra}")
  if(EXISTS ${stamp})
    file(READ ${stamp} built)
    if(built STREQUAL signature)
      return()
    endif()
  endif()

  message(STATUS "Building ${name} ${version} (static, into ${qx_tp_prefix})")
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${build})
  file(REMOVE ${stamp})
  string(TIMESTAMP started "%s")
  execute_process(COMMAND ${configure} WORKING_DIRECTORY ${build}
    RESULT_VARIABLE rc OUTPUT_FILE ${build}-configure.log ERROR_FILE ${build}-configure.log)
  if(NOT rc)
    execute_process(COMMAND ${make} WORKING_DIRECTORY ${build}
      RESULT_VARIABLE rc OUTPUT_FILE ${build}-build.log ERROR_FILE ${build}-build.log)
    set(log ${build}-build.log)
  else()
    set(log ${build}-configure.log)
  endif()
  if(rc)
    file(READ ${log} text)
    string(LENGTH "${text}" length)
    if(length GREATER 6000)
      math(EXPR from "${length} - 6000")
      string(SUBSTRING "${text}" ${from} -1 text)
    endif()
    message(FATAL_ERROR "Building ${name} failed (whole log: ${log}):\n${text}")
  endif()
  string(TIMESTAMP ended "%s")
  math(EXPR seconds "${ended} - ${started}")
  message(STATUS "Built ${name} in ${seconds} s")
  file(WRITE ${stamp} "${signature}")
endfunction()

set(qx_tp_packages "")
if(QX_BUILD_NETWORK AND NOT QX_SYSTEM_CURL)
  list(APPEND qx_tp_packages curl)
endif()
if(QX_BUILD_INSTALL AND NOT QX_SYSTEM_LIBZIP)
  list(APPEND qx_tp_packages bzip2 libzip)
endif()
if(WIN32 AND QX_BUILD_NETWORK AND NOT QX_SYSTEM_SODIUM)
  list(APPEND qx_tp_packages libsodium)
endif()

if(QX_BUILD_NETWORK AND NOT QX_SYSTEM_CURL)
  qx_thirdparty_source(curl PATCH curl-ftp-without-http.patch)
  set(curl_off_protocols DICT FILE GOPHER HTTP IMAP LDAP LDAPS MQTT POP3 RTSP SMB SMTP TELNET TFTP)
  set(curl_options -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
    -DCURL_ENABLE_EXPORT_TARGET=ON -DPICKY_COMPILER=OFF
    -DCURL_ENABLE_SSL=OFF -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF
    -DCURL_USE_GSSAPI=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF
    -DCURL_USE_LIBPSL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_ARES=OFF
    -DUSE_WIN32_LDAP=OFF -DENABLE_UNIX_SOCKETS=OFF
    # Nothing that only HTTP or a mail protocol uses.
    -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_ALTSVC=ON -DCURL_DISABLE_HSTS=ON
    -DCURL_DISABLE_DOH=ON -DCURL_DISABLE_MIME=ON -DCURL_DISABLE_HTTP_AUTH=ON
    -DCURL_DISABLE_NTLM=ON -DCURL_DISABLE_CRYPTO_AUTH=ON
    # No ~/.netrc: the accounts are the program's own.
    -DCURL_DISABLE_NETRC=ON)
  foreach(protocol ${curl_off_protocols})
    list(APPEND curl_options -DCURL_DISABLE_${protocol}=ON)
  endforeach()
  qx_thirdparty_build(curl ${qx_tp_source}/curl "${qx_tp_curl_version}" ${curl_options})
  # src/update's find_package(CURL) takes curl's own package file.
  set(CURL_DIR ${qx_tp_prefix}/lib/cmake/CURL CACHE PATH "curl's CMake package" FORCE)
  set(CURL_NO_CURL_CMAKE OFF)
elseif(CURL_DIR MATCHES "^${QX_THIRDPARTY_DIR}/")
  # Back to the system's libcurl after a build with the bundled one.
  unset(CURL_DIR CACHE)
endif()

if(QX_BUILD_INSTALL AND NOT QX_SYSTEM_LIBZIP)
  if(WIN32)
    # zlib is Debian's mingw build (libz-mingw-w64-dev); its import library
    # would need zlib1.dll beside the program, so the static one, by name.
    set(QX_MINGW_LIBZ ${CMAKE_FIND_ROOT_PATH}/lib/libz.a)
    set(QX_MINGW_ZLIB_INCLUDE ${CMAKE_FIND_ROOT_PATH}/include)
    if(NOT EXISTS ${QX_MINGW_LIBZ} OR NOT EXISTS ${QX_MINGW_ZLIB_INCLUDE}/zlib.h)
      message(FATAL_ERROR "no static zlib for mingw-w64 in ${CMAKE_FIND_ROOT_PATH} "
        "(Debian package libz-mingw-w64-dev; scripts/install-deps.sh installs it)")
    endif()
    set(ZLIB_LIBRARY ${QX_MINGW_LIBZ} CACHE FILEPATH "zlib, static (libz-mingw-w64-dev)" FORCE)
    set(ZLIB_INCLUDE_DIR ${QX_MINGW_ZLIB_INCLUDE} CACHE PATH "zlib's header" FORCE)
    set(qx_tp_zlib ${QX_MINGW_LIBZ})
    set(qx_tp_zlib_include ${QX_MINGW_ZLIB_INCLUDE})
    set(qx_tp_libzip_system_libs advapi32)
  else()
    # The system's shared zlib: Qt loads it anyway.
    find_package(ZLIB REQUIRED)
    set(qx_tp_zlib ${ZLIB_LIBRARIES})
    set(qx_tp_zlib_include ${ZLIB_INCLUDE_DIRS})
    set(qx_tp_libzip_system_libs "")
  endif()

  qx_thirdparty_source(bzip2)
  qx_thirdparty_build(bzip2 ${qx_tp_patches}/bzip2 "${qx_tp_bzip2_version}"
    -DBZIP2_SOURCE_DIR=${qx_tp_source}/bzip2)

  qx_thirdparty_source(libzip)
  qx_thirdparty_build(libzip ${qx_tp_source}/libzip "${qx_tp_libzip_version}"
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
    # No encryption (the update archives have none), no xz or zstd.
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_BZIP2=ON
    -DZLIB_LIBRARY=${qx_tp_zlib} -DZLIB_INCLUDE_DIR=${qx_tp_zlib_include}
    -DBZIP2_LIBRARY_RELEASE=${qx_tp_prefix}/lib/libbz2.a -DBZIP2_INCLUDE_DIR=${qx_tp_prefix}/include)

  add_library(QxThirdParty::libzip STATIC IMPORTED GLOBAL)
  set_target_properties(QxThirdParty::libzip PROPERTIES
    IMPORTED_LOCATION ${qx_tp_prefix}/lib/libzip.a
    INTERFACE_INCLUDE_DIRECTORIES ${qx_tp_prefix}/include
    INTERFACE_LINK_LIBRARIES "${qx_tp_prefix}/lib/libbz2.a;${qx_tp_zlib};${qx_tp_libzip_system_libs}")
endif()

# libsodium (SHA-256 and the self-update's Ed25519 signatures): Debian has
# no mingw build of it; Linux builds take the system's (libsodium-dev).
if(WIN32 AND QX_BUILD_NETWORK AND NOT QX_SYSTEM_SODIUM)
  qx_thirdparty_source(libsodium)
  qx_thirdparty_build(libsodium ${qx_tp_source}/libsodium "${qx_tp_libsodium_version}"
    CONFIGURE_SCRIPT --disable-ssp --disable-dependency-tracking)
  add_library(QxThirdParty::sodium STATIC IMPORTED GLOBAL)
  set_target_properties(QxThirdParty::sodium PROPERTIES
    IMPORTED_LOCATION ${qx_tp_prefix}/lib/libsodium.a
    INTERFACE_INCLUDE_DIRECTORIES ${qx_tp_prefix}/include
    # Declarations without dllimport; the random source is in advapi32.
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC=1
    INTERFACE_LINK_LIBRARIES advapi32)
endif()
