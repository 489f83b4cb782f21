# Outside libraries (Debian packages installed by scripts/install-deps).
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(ZEB_XML REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(ZEB_XMLSEC REQUIRED IMPORTED_TARGET xmlsec1-openssl)
pkg_check_modules(ZEB_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(ZEB_ZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(ZEB_CAIRO REQUIRED IMPORTED_TARGET cairo pangocairo)
pkg_check_modules(ZEB_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(ZEB_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)

add_library(zeb::xml ALIAS PkgConfig::ZEB_XML)
add_library(zeb::xmlsec ALIAS PkgConfig::ZEB_XMLSEC)
add_library(zeb::curl ALIAS PkgConfig::ZEB_CURL)
add_library(zeb::zip ALIAS PkgConfig::ZEB_ZIP)
add_library(zeb::cairo ALIAS PkgConfig::ZEB_CAIRO)
add_library(zeb::qrencode ALIAS PkgConfig::ZEB_QRENCODE)
add_library(zeb::pixbuf ALIAS PkgConfig::ZEB_PIXBUF)

find_library(ZEB_ZINT_LIB zint REQUIRED)
find_path(ZEB_ZINT_INCLUDE zint.h REQUIRED)
add_library(zeb_zint INTERFACE)
target_link_libraries(zeb_zint INTERFACE ${ZEB_ZINT_LIB})
target_include_directories(zeb_zint INTERFACE ${ZEB_ZINT_INCLUDE})
add_library(zeb::zint ALIAS zeb_zint)

# libcups ships no pkg-config file on Debian.
find_library(ZEB_CUPS_LIB cups REQUIRED)
add_library(zeb_cups INTERFACE)
target_link_libraries(zeb_cups INTERFACE ${ZEB_CUPS_LIB})
add_library(zeb::cups ALIAS zeb_cups)

find_package(GTest REQUIRED)
find_package(benchmark QUIET)
