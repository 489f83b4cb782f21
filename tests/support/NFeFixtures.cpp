/*
 * Assembles NF-e documents as text by joining tagged values. The 44-digit key is the source of a
 * note's identity: BuildNFe cuts state, month, CNPJ, model, series, number and code out of it by
 * position, so the groups agree with the Id. Amounts are counted in cents and follow from the
 * number of items. Batches, requests and authorised notes are wrappers around that text, and the
 * contingency note is a finished note whose ide group is edited.
 */
#include "NFeFixtures.h"

#include <string>

#include "zebXmlText.h"

namespace zeb::test {

namespace {

const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

// Whole cents avoid rounding: 1000 gives 10.00 and 5 gives 0.05, the zero being added when the
// remainder has one digit. Amounts must not be negative.
std::string Money(long cents) {
    std::string c = std::to_string(cents % 100);
    return std::to_string(cents / 100) + "." + (c.size() < 2 ? "0" : "") + c;
}

// Turns a zero-padded key field into a plain number: 001 becomes 1, and a field of zeros becomes 0
// instead of an empty text.
std::string Digits(const std::string& key, size_t from, size_t len) {
    std::string s = key.substr(from, len);
    size_t nz = s.find_first_not_of('0');
    return nz == std::string::npos ? "0" : s.substr(nz);
}

// An item is worth 10.00, which BuildNFe counts as 1000 cents; change both together or the totals
// no longer match the items.
std::string Item(int n) {
    return "<det nItem=\"" + std::to_string(n) + "\"><prod>" + Tag("cProd", std::to_string(n)) +
           Tag("cEAN", "SEM GTIN") + Tag("xProd", "PRODUTO " + std::to_string(n)) +
           Tag("NCM", "61091000") + Tag("CFOP", "5102") + Tag("uCom", "UN") +
           Tag("qCom", "1.0000") + Tag("vUnCom", "10.00") + Tag("vProd", "10.00") +
           Tag("cEANTrib", "SEM GTIN") + Tag("uTrib", "UN") + Tag("qTrib", "1.0000") +
           Tag("vUnTrib", "10.00") + Tag("indTot", "1") + "</prod><imposto>" +
           "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>" +
           "<PIS><PISNT><CST>07</CST></PISNT></PIS>" +
           "<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto></det>";
}

// ICMSTot is an ordered sequence in the schema, hence two loops with vProd between them. The other
// amounts are zero, so vNF equals vProd.
std::string Totals(long cents) {
    std::string zero = "0.00", t;
    for (const char* f : {"vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet"})
        t += Tag(f, zero);
    t += Tag("vProd", Money(cents));
    for (const char* f : {"vFrete", "vSeg", "vDesc", "vII", "vIPI", "vIPIDevol", "vPIS", "vCOFINS", "vOutro"})
        t += Tag(f, zero);
    return "<total><ICMSTot>" + t + Tag("vNF", Money(cents)) + "</ICMSTot></total>";
}

std::string DummySignature(const std::string& key) {
    const std::string b64 = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    // The reference has to name the Id that BuildNFe gives infNFe: the key with NFe in front.
    return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
           "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
           "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
           "<Reference URI=\"#NFe" + key + "\"><Transforms>"
           "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
           "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
           "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
           "<DigestValue>" + b64 + "</DigestValue></Reference></SignedInfo>"
           "<SignatureValue>" + b64 + "</SignatureValue>"
           "<KeyInfo><X509Data><X509Certificate>" + b64 + "</X509Certificate></X509Data></KeyInfo>"
           "</Signature>";
}

}  // namespace

char KeyCheckDigit(const std::string& digits) {
    int sum = 0, weight = 2;
    // Runs from the last digit to the first. For NFeKey(1) with its default CNPJ the weighted sum
    // is 443; 443 % 11 is 3, so the digit is 8.
    for (size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    // Remainders 0 and 1 give 11 and 10, which do not fit one digit and become 0.
    int dv = 11 - sum % 11;
    return static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

std::string NFeKey(int nNF, const std::string& cnpj) {
    std::string n = std::to_string(nNF);
    // The parts must add up to 43 digits, 6 + 14 + 2 + 3 + 9 + 1 + 8, because BuildNFe reads them
    // back by offset. So nNF may have at most nine digits and cnpj needs fourteen.
    std::string key = "352401" + cnpj + "55" + "001" + std::string(9 - n.size(), '0') + n + "1" + "12345678";
    return key + KeyCheckDigit(key);
}

std::string BuildContingencyNFe(const std::string& key) {
    // Taken without a signature, since the edits below change the content a signature would cover.
    std::string nota = BuildNFe(key, 1, false);
    // The 8 is the length of the closing dhEmi tag, so the whole element is replaced. A key with
    // 2401 gives the date 2024-01-15.
    const size_t de = nota.find("<dhEmi>"), ate = nota.find("</dhEmi>") + 8;
    nota.replace(de, ate - de, Tag("dEmi", "20" + key.substr(2, 2) + "-" + key.substr(4, 2) + "-15"));
    const std::string ref = "<NFref><refNF>" + Tag("cUF", "35") + Tag("AAMM", "2312") + Tag("CNPJ", "99888777000166") +
                            Tag("mod", "01") + Tag("serie", "1") + Tag("nNF", "77") + "</refNF></NFref>";
    // Element order in ide is fixed: the reference goes right behind cMunFG, whose closing tag is
    // 9 characters long.
    nota.insert(nota.find("</cMunFG>") + 9, ref);
    nota.insert(nota.find("</ide>"), Tag("dhCont", "20" + key.substr(2, 2) + "-" + key.substr(4, 2) + "-15T09:00:00-03:00") +
                                         Tag("xJust", "Sistema da SEFAZ de origem fora do ar"));
    return nota;
}

std::string BuildNFe(const std::string& key, int items, bool withSignature) {
    // Offsets in the key: 0 state, 2 year, 4 month, 6 CNPJ, 20 model, 22 series, 25 number, 34
    // emission type, 35 code, 43 check digit.
    std::string ide =
        Tag("cUF", key.substr(0, 2)) + Tag("cNF", key.substr(35, 8)) + Tag("natOp", "VENDA") +
        Tag("mod", key.substr(20, 2)) + Tag("serie", Digits(key, 22, 3)) +
        Tag("nNF", Digits(key, 25, 9)) + Tag("dhEmi", "20" + key.substr(2, 2) + "-" + key.substr(4, 2) + "-15T10:00:00-03:00") +
        Tag("tpNF", "1") + Tag("idDest", "1") + Tag("cMunFG", "3550308") + Tag("tpImp", "1") +
        Tag("tpEmis", key.substr(34, 1)) + Tag("cDV", key.substr(43, 1)) + Tag("tpAmb", "2") +
        Tag("finNFe", "1") + Tag("indFinal", "1") + Tag("indPres", "1") + Tag("procEmi", "0") +
        Tag("verProc", "1.0");
    std::string emit = Tag("CNPJ", key.substr(6, 14)) + Tag("xNome", "EMITENTE DE TESTE") +
                       "<enderEmit>" + Tag("xLgr", "RUA A") + Tag("nro", "1") +
                       Tag("xBairro", "CENTRO") + Tag("cMun", "3550308") + Tag("xMun", "SAO PAULO") +
                       Tag("UF", "SP") + Tag("CEP", "01001000") + "</enderEmit>" +
                       Tag("IE", "123456789012") + Tag("CRT", "1");
    std::string det;
    for (int i = 1; i <= items; ++i) det += Item(i);
    long cents = 1000L * items;
    return std::string("<NFe xmlns=\"") + kNs + "\"><infNFe Id=\"NFe" + key + "\" versao=\"4.00\">" +
           Tag("ide", ide) + Tag("emit", emit) + det + Totals(cents) +
           "<transp><modFrete>9</modFrete></transp>" +
           "<pag><detPag><tPag>01</tPag><vPag>" + Money(cents) + "</vPag></detPag></pag>" +
           "</infNFe>" + (withSignature ? DummySignature(key) : "") + "</NFe>";
}

std::string BuildNFeBatch(int count, int firstNumber, int items) {
    std::string batch;
    // Notes follow each other without separator or common root; each declares the namespace
    // itself.
    for (int i = 0; i < count; ++i) batch += BuildNFe(NFeKey(firstNumber + i), items, false);
    return batch;
}

std::string BuildEnviNFe(const std::vector<std::string>& notes, const std::string& idLote) {
    std::string body;
    for (const std::string& n : notes) body += n;
    return std::string("<enviNFe xmlns=\"") + kNs + "\" versao=\"4.00\">" + Tag("idLote", idLote) +
           Tag("indSinc", "0") + body + "</enviNFe>";
}

// The key and digest are not read from the note, so the caller must pass the matching ones. The
// note is inserted as it is, behind an XML declaration, and must not bring its own.
std::string WrapNFeProc(const std::string& note, const std::string& key, const std::string& digVal) {
    std::string prot = Tag("tpAmb", "2") + Tag("verAplic", "SP_NFE_PL009_V4") + Tag("chNFe", key) +
                       Tag("dhRecbto", "2024-01-15T10:00:05-03:00") + Tag("nProt", "135240000000001") +
                       Tag("digVal", digVal) + Tag("cStat", "100") +
                       Tag("xMotivo", "Autorizado o uso da NF-e");
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"") + kNs +
           "\" versao=\"4.00\">" + note + "<protNFe versao=\"4.00\">" + Tag("infProt", prot) +
           "</protNFe></nfeProc>";
}

std::string BuildNFeProc(const std::string& key, int items) {
    // Repeats the digest text of DummySignature, so that digVal equals the note's DigestValue.
    return WrapNFeProc(BuildNFe(key, items), key, "AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
}

}  // namespace zeb::test
