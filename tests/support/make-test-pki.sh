#!/usr/bin/env bash
# Makes the test PKI in DIR with the openssl command (no key is ever committed):
#   ca.pem ca.key                 the test root
#   signer.p12 signer.pem signer.key   "EMPRESA TESTE:12345678000195", digital signature
#   signer-legacy.p12             the same in the old RC2/3DES PKCS#12 form
#   branch.p12 branch.pem         a second signer, "EMPRESA FILIAL:11222333000181"
#   expired.p12 expired.pem       valid only in 2020
#   nosign.p12                    a certificate without digital-signature usage
#   server.pem server.key         localhost / 127.0.0.1, signed by the test root
#   other-ca.pem other-server.pem other-server.key   a root nobody trusts, and its server
# Every PKCS#12 file has the password in "password.txt".
set -euo pipefail
DIR=${1:?usage: make-test-pki.sh DIR}
mkdir -p "$DIR"
cd "$DIR"
# A folder made before a certificate was added to this list is made again.
[ -f .done ] && [ -f branch.p12 ] && exit 0
PASS=1234
printf %s "$PASS" > password.txt
SUBJ_BASE="/C=BR/O=ICP-Brasil/OU=Teste"

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
  -subj "$SUBJ_BASE/CN=AC TESTE RAIZ" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.pem -days 3650 \
  -subj "/CN=OUTRA AC" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

issue() {  # name, subject, extensions, ca prefix
  local name=$1 subj=$2 ext=$3 ca=${4:-ca}
  openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "$subj" 2>/dev/null
  printf '%b' "$ext" > "$name.ext"
  openssl x509 -req -in "$name.csr" -CA "$ca.pem" -CAkey "$ca.key" -CAcreateserial \
    -out "$name.pem" -days 825 -extfile "$name.ext" 2>/dev/null
  rm -f "$name.csr" "$name.ext"
}
p12() {  # name
  openssl pkcs12 -export -inkey "$1.key" -in "$1.pem" -certfile ca.pem -out "$1.p12" \
    -passout "pass:$PASS" -name "$1"
}

SIGN_EXT='basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,nonRepudiation,keyEncipherment\nextendedKeyUsage=clientAuth,emailProtection\n'
issue signer "$SUBJ_BASE/CN=EMPRESA TESTE:12345678000195" "$SIGN_EXT"
p12 signer
openssl pkcs12 -export -legacy -inkey signer.key -in signer.pem -out signer-legacy.p12 \
  -passout "pass:$PASS" -name signer 2>/dev/null || \
  openssl pkcs12 -export -keypbe PBE-SHA1-3DES -certpbe PBE-SHA1-RC2-40 -inkey signer.key \
    -in signer.pem -out signer-legacy.p12 -passout "pass:$PASS" -name signer

issue branch "$SUBJ_BASE/CN=EMPRESA FILIAL:11222333000181" "$SIGN_EXT"
p12 branch

issue nosign "$SUBJ_BASE/CN=SEM ASSINATURA:12345678000195" \
  'basicConstraints=CA:FALSE\nkeyUsage=critical,keyEncipherment\nextendedKeyUsage=clientAuth\n'
p12 nosign

# Expired: issued through `openssl ca`, which takes explicit validity dates.
mkdir -p ca-db && : > ca-db/index.txt && echo 1000 > ca-db/serial
cat > ca-db/ca.cnf <<CNF
[ca]
default_ca = test
[test]
database = $DIR/ca-db/index.txt
serial = $DIR/ca-db/serial
new_certs_dir = $DIR/ca-db
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
[any]
commonName = supplied
[ext]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation,keyEncipherment
extendedKeyUsage = clientAuth
CNF
openssl req -newkey rsa:2048 -nodes -keyout expired.key -out expired.csr \
  -subj "$SUBJ_BASE/CN=EMPRESA VENCIDA:12345678000195" 2>/dev/null
openssl ca -batch -config ca-db/ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr \
  -out expired.pem -startdate 20200101000000Z -enddate 20201231235959Z -extensions ext \
  -notext 2>/dev/null
rm -f expired.csr
p12 expired

SERVER_EXT='basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n'
issue server "/CN=localhost" "$SERVER_EXT"
issue other-server "/CN=localhost" "$SERVER_EXT" other-ca

chmod 600 ./*.key ./*.p12
touch .done
