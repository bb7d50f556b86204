#!/usr/bin/env bash
# make-test-certs.sh OUTDIR
# A throw-away CA and certificates signed by it, for the TLS tests:
#   ca.pem ca.key              the test CA
#   server.pem server.key      CN localhost, SAN DNS:localhost, IP:127.0.0.1
#   other.pem other.key        CN other.test (a certificate for another host name)
#   cnonly.pem cnonly.key      CN localhost and no subjectAltName
#   self.pem self.key          self-signed for localhost (not signed by the CA)
# Existing files are kept, so the call is cheap when the folder is already filled.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
[[ -f ca.pem && -f server.pem && -f other.pem && -f cnonly.pem && -f self.pem ]] && exit 0
q() { "$@" >/dev/null 2>&1; }
q openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Lorvu Test CA" \
    -keyout ca.key -out ca.pem -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign"
leaf() {  # name cn [san]
    q openssl req -newkey rsa:2048 -nodes -subj "/CN=$2" -keyout "$1.key" -out "$1.csr"
    printf 'extendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' > "$1.ext"
    [[ -n ${3:-} ]] && printf 'subjectAltName=%s\n' "$3" >> "$1.ext"
    q openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 \
        -extfile "$1.ext" -out "$1.pem"
    rm -f "$1.csr" "$1.ext"
}
leaf server localhost "DNS:localhost,IP:127.0.0.1"
leaf other other.test "DNS:other.test"
leaf cnonly localhost
q openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=localhost" \
    -keyout self.key -out self.pem -addext "subjectAltName=DNS:localhost,IP:127.0.0.1"
chmod 644 ./*.pem ./*.key
