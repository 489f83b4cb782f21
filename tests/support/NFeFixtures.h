#pragma once
// Small, schema-valid layout 4.00 documents built in code: notes, batches and authorised
// notes (nfeProc). The signature is a structurally valid stand-in (its values are not a
// real signature), enough for the schemas; signing tests make real ones.
#include <string>
#include <vector>

namespace zeb::test {

// A 44-digit access key with its check digit: state 35, issue 2401, the CNPJ, model 55,
// series 1, the number, emission type 1, numeric code 12345678.
std::string NFeKey(int nNF, const std::string& cnpj = "11222333000181");
// The check digit of the first 43 digits of a key: modulus 11, weights 2 to 9 from the right.
char KeyCheckDigit(const std::string& digits);

// The NFe element (default namespace declared) of the key, with `items` equal items of
// 10.00 each; the ide group follows the key's fields. Without the signature it is what a
// host hands over for signing.
std::string BuildNFe(const std::string& key, int items = 1, bool withSignature = true);
// The unsigned note of the key in the shape of layout 2.00 (issue date dEmi), referencing a
// note of series 1 (refNF) and issued in contingency (dhCont, xJust).
std::string BuildContingencyNFe(const std::string& key);
// `count` unsigned notes one after the other, numbered from firstNumber: a batch as text.
std::string BuildNFeBatch(int count, int firstNumber = 1, int items = 1);
// The batch request enviNFe around the notes.
std::string BuildEnviNFe(const std::vector<std::string>& notes, const std::string& idLote = "1");
// The authorised note: nfeProc with the note and its protNFe (cStat 100).
std::string BuildNFeProc(const std::string& key, int items = 1);
// The same around a given NFe (a really signed one), with the key and digVal of its protocol.
std::string WrapNFeProc(const std::string& note, const std::string& key, const std::string& digVal);

}  // namespace zeb::test
