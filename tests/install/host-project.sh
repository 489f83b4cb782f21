#!/usr/bin/env bash
# The library as a host's project takes it: installed into a prefix of its own, then a host
# program (examples/uso-basico, copied out of the tree) built against that prefix only, once
# with find_package and once with pkg-config; the installed libraries carry their SONAME and
# no RUNPATH into the build tree.
#   host-project.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/p" >/dev/null
libdir=$(dirname "$(find "$work/p" -name 'libzebnotas.so.0' -print -quit)")
[ -n "$libdir" ] || fail "libzebnotas.so.0 not installed"
for lib in "$libdir"/lib*.so.0; do
  dyn=$(readelf -d "$lib")
  grep -q "Library soname: \[$(basename "$lib")\]" <<<"$dyn" || fail "$lib: no SONAME $(basename "$lib")"
  if grep -E 'R(UN)?PATH' <<<"$dyn" | grep -qE "$build|$src"; then fail "$lib: RUNPATH into the tree"; fi
done
[ -f "$work/p/include/zebnotas/core/zebNFe.h" ] || fail "core/zebNFe.h not installed"
[ ! -e "$work/p/include/zebnotas/platform/velkor" ] || fail "the server's headers were installed"
for f in templates/vm40/SP/pedido_enviarnota.xml templates/vm60/Conversor/NFeDataSets.xml servers/nfeServidoresHom.ini schemas/vm60/Mapping.txt \
         install-schemas; do
  [ -f "$work/p/share/zebnotas/$f" ] || fail "share/zebnotas/$f not installed"
done

mkdir -p "$work/host"
cp "$src/examples/uso-basico/UsoBasico.cpp" "$work/host/"
cat > "$work/host/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(host LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(zebnotas 0.1 REQUIRED)
add_executable(uso-basico UsoBasico.cpp)
target_link_libraries(uso-basico PRIVATE zebnotas::zebnotas)
CMAKE
cmake -S "$work/host" -B "$work/host/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/p" \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$work/host/build" >/dev/null
if grep -qE "$src|$build" "$work/host/build/compile_commands.json"; then fail "the host build reaches into the tree"; fi

export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
g++ -std=c++20 "$work/host/UsoBasico.cpp" -o "$work/host/uso-basico-pc" $(pkg-config --cflags --libs zebnotas)

# Both programs load the installed libraries and run into the system's own exception: the
# example's relative data paths are relative to its own folder, which holds none.
for exe in "$work/host/build/uso-basico" "$work/host/uso-basico-pc"; do
  out=$(cd "$work" && LD_LIBRARY_PATH="$libdir" "$exe" 2>&1) && fail "$exe succeeded without its data"
  grep -q "EzebDataSetFileNotFoundException" <<<"$out" || fail "$exe: $out"
done
# The installed emitir-nfe issues a note against the installed simulator, both run from a
# folder outside the tree; the templates and schemas are the installed data's, the schema
# files put there by the installed install-schemas.
cmake --install "$build" --component examples --prefix "$work/p" >/dev/null
bash "$work/p/share/zebnotas/install-schemas" >/dev/null
[ -f "$work/p/share/zebnotas/schemas/vm60/procNFe_v4.00.xsd" ] || fail "install-schemas left no schema"
pki=$build/test-pki
flock "$build/test-pki.lock" bash "$src/tests/support/make-test-pki.sh" "$pki"
run=$work/run
mkdir -p "$run"
(cd "$work" && exec "$work/p/bin/simulador-sefaz" --servidores "$run/nfeServidoresHom.ini" --ca "$run/ca.pem" \
   >"$run/simulador.log" 2>&1) &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -f "$run/nfeServidoresHom.ini" ] && break; sleep 0.1; done
[ -f "$run/nfeServidoresHom.ini" ] || fail "the installed simulator did not start: $(cat "$run/simulador.log")"
ZEB_SENHA=$(cat "$pki/password.txt")
export ZEB_SENHA
emitir() {  # output folder
  (cd "$work" && "$work/p/bin/emitir-nfe" --uf SP --cnpj 12345678000195 --ie 111111111111 --cert "$pki/signer.p12" \
     --senha-env ZEB_SENHA --servidores "$run/nfeServidoresHom.ini" --ca "$run/ca.pem" --saida "$1") \
     >"$run/emitir.log" 2>&1
}
emitir "$work/saida" || fail "the installed emitir-nfe failed: $(cat "$run/emitir.log")"
ls "$work/saida/XmlDestinatario/"*-nfe.xml >/dev/null 2>&1 || fail "no nfeProc: $(cat "$run/emitir.log")"
# Without the installed schema files the same program fails its schema check: the schemas
# it used were the installed ones, not the tree's.
rm "$work/p/share/zebnotas/schemas/vm60/"*.xsd
if emitir "$work/saida2"; then fail "emitir-nfe succeeded without the installed schemas"; fi
grep -qi "schema\|esquema\|xsd" "$run/emitir.log" || fail "not a schema failure: $(cat "$run/emitir.log")"
echo "ok"
