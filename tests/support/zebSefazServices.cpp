/*
 * Answers the requests of a simulated NF-e authority: each Answer function reads one parsed call
 * and returns the XML of the reply. What the services remember lives in TSefazState, shared
 * between calls and guarded by its mutex; helpers marked "state locked" count on the caller
 * holding it. An authorised note or registered event is stored and also queued for distribution,
 * and the query, receipt, distribution and download services later read those stores. Tests steer
 * the replies through queues of rejections and scripts, which are used up from the front.
 * Signatures are checked before the lock is taken, and a request that failed its schema gets a
 * rejection status without touching the stores.
 */
#include "zebSefazServices.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>

#include "zebSefazSignatures.h"
#include "zebTestSupport.h"
#include "zebXmlText.h"

namespace zeb::test::sefaz {

namespace {

const char* const kNs = "http://www.portalfiscal.inf.br/nfe";
const char* const kVerAplic = "ZEB-SIMULADOR-4.00";
const size_t kMotivoMax = 255;

// Read in both directions: StateCode goes from letters to number and IsStateCode looks for the
// number. Sections also takes its list of states from here.
const char* const kUfCodes[][2] = {
    {"AC", "12"}, {"AL", "27"}, {"AP", "16"}, {"AM", "13"}, {"BA", "29"}, {"CE", "23"}, {"DF", "53"},
    {"ES", "32"}, {"GO", "52"}, {"MA", "21"}, {"MT", "51"}, {"MS", "50"}, {"MG", "31"}, {"PA", "15"},
    {"PB", "25"}, {"PR", "41"}, {"PE", "26"}, {"PI", "22"}, {"RJ", "33"}, {"RN", "24"}, {"RS", "43"},
    {"RO", "11"}, {"RR", "14"}, {"SC", "42"}, {"SP", "35"}, {"SE", "28"}, {"TO", "17"}};

// Schema of each event type beyond the common envelope of every event.
const char* const kEventSchemas[][2] = {
    {"110110", "envCCe_v1.00.xsd"},
    {"110111", "envEventoCancNFe_v1.00.xsd"},
    {"110112", "envEventoCancSubst_v1.00.xsd"},
    {"110130", "envEventoEntregaNFe_v1.00.xsd"},
    {"110131", "envEventoCancEntregaNFe_v1.00.xsd"},
    {"110140", "envEPEC_v1.00.xsd"},
    {"110150", "envEventoAtorInteressado_v1.00.xsd"},
    {"111500", "envPProrrogNFe_v1.0.xsd"},
    {"111501", "envPProrrogNFe_v1.0.xsd"},
    {"111502", "envCancelPProrrogNFe_v1.0.xsd"},
    {"111503", "envCancelPProrrogNFe_v1.0.xsd"},
    {"210200", "envConfRecebto_v1.00.xsd"},
    {"210210", "envConfRecebto_v1.00.xsd"},
    {"210220", "envConfRecebto_v1.00.xsd"},
    {"210240", "envConfRecebto_v1.00.xsd"},
};

// Both limits are inclusive. The cast matters because isdigit is undefined for negative char
// values, which bytes of accented UTF-8 text can have.
bool AllDigits(const std::string& s, size_t minLen, size_t maxLen) {
    if (s.size() < minLen || s.size() > maxLen) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string UpperText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gives exactly width digits: 7 in width 10 becomes 0000000007, and 12345 in width 3 keeps its low
// digits, 345. The fixed width keeps numbers at their required length and lets NSUs be compared as
// text.
std::string Digits(long long value, size_t width) {
    std::string s = std::to_string(value);
    return s.size() >= width ? s.substr(s.size() - width) : std::string(width - s.size(), '0') + s;
}

// A reason text as the schemas accept it: Latin-1 range, no control characters, 255 at most.
std::string Motivo(const std::string& text) {
    std::string out;
    // Works on UTF-8 bytes and stops once 251 are collected, so a last two-byte character still
    // fits under 255. Lead bytes C2 and C3 are copied with their next byte; another lead byte
    // becomes a question mark and its continuation bytes are dropped, so a euro sign turns into
    // one "?".
    for (size_t i = 0; i < text.size() && out.size() < kMotivoMax - 4; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20) out += ' ';
        else if (c < 0x80) out += static_cast<char>(c);
        else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) out += text.substr(i++, 2);
        else if (c >= 0xC0) out += '?';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Escaping comes after the cut, so an entity is never split in the middle.
    return XmlEscape(out);
}

std::string SchemaMotivo(const std::string& error) {
    return Motivo("Rejeição: Falha no schema XML [" + error + "]");
}

// The content goes in as it is, so callers must pass finished markup with its texts already
// escaped.
std::string Doc(const std::string& name, const std::string& version, const std::string& content) {
    return "<" + name + " xmlns=\"" + kNs + "\" versao=\"" + version + "\">" + content + "</" + name + ">";
}

xmlNode* Root(const TServiceCall& call) { return xmlDocGetRootElement(call.Doc); }

// The layout of the answer: the request's for an older service.
std::string Layout(const TServiceCall& call) { return call.Layout.empty() ? "4.00" : call.Layout; }

std::string TpAmb(const TServiceCall& call) {
    // Anything but "1", a missing element included, is answered as environment 2.
    std::string t = Text(FindDescendant(Root(call), "tpAmb"));
    return t == "1" ? "1" : "2";
}

bool IsStateCode(const std::string& code) {
    for (const auto& uf : kUfCodes)
        if (code == uf[1]) return true;
    return false;
}

// The state code of the request, else that of the endpoint's section.
std::string CUF(const TServiceCall& call) {
    std::string c = Text(FindDescendant(Root(call), "cUF"));
    if (IsStateCode(c)) return c;
    // Sections that are not states, such as SVCAN or AN, have no code and end up as 35. The result
    // is therefore a known two-digit code, which the fixed lengths of receipts and protocols rely
    // on.
    std::string s = StateCode(call.Section);
    return s.empty() ? "35" : s;
}

std::string Head(const std::string& tpAmb, const std::string& cStat, const std::string& xMotivo) {
    return Tag("tpAmb", tpAmb) + Tag("verAplic", kVerAplic) + Tag("cStat", cStat) + Tag("xMotivo", xMotivo);
}

std::string NewProtocol(TSefazState& state, const std::string& cUF) {
    // Fifteen digits: 1, the state, two digits of the year and a ten-digit counter, for instance
    // 135240000000001 for the first one of 2024 in state 35. The counter is shared state, so the
    // caller must hold the lock.
    return "1" + cUF + AnswerTime().substr(2, 2) + Digits(++state.Protocols, 10);
}

// The pending rejection, if any (state locked).
std::optional<TRejection> TakeRejection(TSefazState& state) {
    if (state.Rejections.empty()) return std::nullopt;
    TRejection r = state.Rejections.front();
    // Taken off the queue at once, so one queued rejection hits one element and the next element
    // is judged normally.
    state.Rejections.pop_front();
    return r;
}

// One signed element of a request and the verdict on it.
struct TSigned {
    // An empty CStat means that nothing has been found against the element so far; later checks
    // fill it in only while it is empty.
    std::string Id, DigestValue, CStat, XMotivo;
    bool Accepted() const { return CStat.empty(); }
};

// Checks the signature of each element infName inside the children parent of the document
// element (parent "" = the document element itself): the reference must name the element
// and the signature must verify.
std::vector<TSigned> CheckSignatures(TSefazState& state, const TServiceCall& call, const char* parent,
                                     const char* infName) {
    std::vector<xmlNode*> holders = *parent ? ChildElements(Root(call), parent) : std::vector<xmlNode*>{Root(call)};
    std::vector<std::string> paths;
    // Positions in the paths count from 1, unlike the index of holders. The paths are built in the
    // order of holders, so verified[i] belongs to holders[i].
    for (size_t i = 0; i < holders.size(); ++i) paths.push_back(SignaturePath(parent, static_cast<int>(i + 1)));
    std::vector<bool> verified = VerifySignatures(call.Text, paths, state.CAFile, state.WorkDir);
    std::vector<TSigned> out;
    for (size_t i = 0; i < holders.size(); ++i) {
        xmlNode* signature = FirstChild(holders[i], "Signature");
        TSigned s{Attribute(FirstChild(holders[i], infName), "Id"), Text(FindDescendant(signature, "DigestValue")), "", ""};
        // The reference is compared first, so a signature that points at another element gets 298
        // even if it would also fail verification. For the Id NFe3524... the URI has to be
        // #NFe3524... exactly.
        if (Attribute(FindDescendant(signature, "Reference"), "URI") != "#" + s.Id)
            s = {s.Id, s.DigestValue, "298", "Rejeição: Assinatura difere do padrão do Sistema"};
        else if (!verified[i])
            s = {s.Id, s.DigestValue, "297", "Rejeição: Assinatura difere do calculado"};
        // One result for each holder, in document order, accepted or not; JudgeNotes and
        // AnswerEvents match them to their elements by index.
        out.push_back(s);
    }
    return out;
}

std::string ProtNFe(const TServiceCall& call, const std::string& key, const std::string& nProt,
                    const std::string& digVal, const std::string& cStat, const std::string& xMotivo) {
    const std::string tpAmb = TpAmb(call);
    // An empty nProt or digVal leaves its element out, which is how a rejected note comes to have
    // no protocol number.
    std::string inf = Tag("tpAmb", tpAmb) + Tag("verAplic", kVerAplic) + Tag("chNFe", key) +
                      Tag("dhRecbto", AnswerTime()) + (nProt.empty() ? "" : Tag("nProt", nProt)) +
                      (digVal.empty() ? "" : Tag("digVal", digVal)) + Tag("cStat", cStat) + Tag("xMotivo", xMotivo);
    // RetNFe cuts the opening name off this text to add a namespace, so the text must go on
    // starting with that element and nothing before it.
    return "<protNFe versao=\"" + Layout(call) + "\">" + Tag("infProt", inf) + "</protNFe>";
}

std::string BatchAnswer(const TServiceCall& call, const std::string& cStat, const std::string& xMotivo,
                        const std::string& tail) {
    // The tail is what differs between replies: nothing for a rejected batch, the protocol for a
    // synchronous one, the receipt for an asynchronous one.
    return Doc("retEnviNFe", Layout(call),
               Head(TpAmb(call), cStat, xMotivo) + Tag("cUF", CUF(call)) + Tag("dhRecbto", AnswerTime()) + tail);
}

// The text between the first start and the end marker after it; "" when absent.
std::string Between(const std::string& text, const std::string& start, const std::string& end) {
    size_t from = text.find(start);
    if (from == std::string::npos) return "";
    from += start.size();
    size_t to = text.find(end, from);
    return to == std::string::npos ? "" : text.substr(from, to - from);
}

// An accepted verdict takes the pending rejection, if any (state locked).
void ApplyRejection(TSefazState& state, TSigned& verdict) {
    // A verdict that already failed leaves the queue alone, so the rejection waits for the next
    // element that would have passed.
    if (verdict.Accepted())
        if (auto r = TakeRejection(state)) verdict.CStat = r->CStat, verdict.XMotivo = Motivo(r->XMotivo);
}

std::string Markup(const xmlNode* node) {
    // The node is copied into a document of its own before it is written out; if the copy fails
    // the result is empty.
    TXmlDocPtr copy = CopyToDocument(node);
    return copy ? Serialize(copy.get()) : "";
}

const char* const kProcNFeSchema = "procNFe_v4.00.xsd";

// The issuer's document element (CNPJ or CPF) of an element that holds one.
std::string DocumentOf(const xmlNode* parent) {
    // CPF wins when that element is present; otherwise CNPJ is written, whatever it holds.
    return FirstChild(parent, "CPF") ? Tag("CPF", ChildText(parent, "CPF")) : Tag("CNPJ", ChildText(parent, "CNPJ"));
}

// The nfeProc of an authorised note.
std::string NFeProc(const std::string& nfe, const std::string& protNFe) {
    return "<nfeProc xmlns=\"" + std::string(kNs) + "\" versao=\"4.00\">" + nfe + protNFe + "</nfeProc>";
}

// The summary of an authorised note (resNFe 1.01).
std::string ResNFe(const xmlNode* nfe, const std::string& key, const std::string& protNFe) {
    const xmlNode* inf = FirstChild(nfe, "infNFe");
    const xmlNode* emit = FirstChild(inf, "emit");
    const xmlNode* ide = FirstChild(inf, "ide");
    // The protocol exists only as text, so its digest, time and number are cut out of that text,
    // while the other fields come from the note's tree.
    return Doc("resNFe", "1.01",
               Tag("chNFe", key) + DocumentOf(emit) + Tag("xNome", XmlEscape(ChildText(emit, "xNome"))) +
                   Tag("IE", ChildText(emit, "IE")) + Tag("dhEmi", ChildText(ide, "dhEmi")) +
                   Tag("tpNF", ChildText(ide, "tpNF")) + Tag("vNF", Text(FindDescendant(inf, "vNF"))) +
                   Tag("digVal", Between(protNFe, "<digVal>", "</digVal>")) +
                   Tag("dhRecbto", Between(protNFe, "<dhRecbto>", "</dhRecbto>")) +
                   Tag("nProt", Between(protNFe, "<nProt>", "</nProt>")) + Tag("cSitNFe", "1"));
}

// Keeps an authorised note and hands it, after its summary, to the distribution (state locked).
void KeepAuthorised(TSefazState& state, const xmlNode* nfe, const std::string& key, const std::string& protNFe) {
    // The note is stored before it is distributed because the full document is put together from
    // the stored markup. The summary goes out first and so has the lower NSU of the two.
    state.Authorised[key] = protNFe;
    state.Notes[key] = Markup(nfe);
    Distribute(state, "resNFe_v1.01.xsd", ResNFe(nfe, key, protNFe), key);
    Distribute(state, kProcNFeSchema, NFeProc(state.Notes[key], protNFe), key);
}

// The protNFe of each note of the batch (state locked).
std::vector<std::string> JudgeNotes(TSefazState& state, const TServiceCall& call, const std::vector<TSigned>& notes) {
    std::vector<std::string> prots;
    // Same selection as in CheckSignatures, so nfes[i] is the note that notes[i] judges.
    const std::vector<xmlNode*> nfes = ChildElements(Root(call), "NFe");
    for (size_t i = 0; i < notes.size(); ++i) {
        const TSigned& note = notes[i];
        // Drops the prefix, so an Id of NFe followed by 44 digits gives the bare key; an Id
        // without it is used whole.
        std::string key = note.Id.substr(note.Id.rfind("NFe") == 0 ? 3 : 0);
        // A copy, so the digest from the request stays at hand in note for the protocol, whatever
        // the verdict becomes. Since accepted keys are recorded inside this loop, a second note
        // with the same key in one batch is found to be a duplicate of the first.
        TSigned verdict = note;
        // A key the services already authorised is a duplicate, as the real services answer.
        if (verdict.Accepted())
            if (auto it = state.Authorised.find(key); it != state.Authorised.end())
                verdict.CStat = "204", verdict.XMotivo = Motivo("Rejeição: Duplicidade de NF-e [nProt:" +
                                                                Between(it->second, "<nProt>", "</nProt>") + "]");
        // Comes after the duplicate check, so a duplicate does not use up a queued rejection.
        ApplyRejection(state, verdict);
        if (verdict.Accepted()) {
            // The protocol number carries the state from the key, not that of the endpoint, so a
            // contingency service still names the issuer's state.
            prots.push_back(ProtNFe(call, key, NewProtocol(state, key.substr(0, 2)), note.DigestValue, "100",
                                    "Autorizado o uso da NF-e"));
            // Only notes of layout 4.00 are distributed (the distribution's schemas are its own).
            if (call.Layout.empty()) KeepAuthorised(state, nfes[i], key, prots.back());
            else state.Authorised[key] = prots.back();
        } else {
            prots.push_back(ProtNFe(call, key, "", note.DigestValue, verdict.CStat, verdict.XMotivo));
        }
    }
    return prots;
}

// Status and reason of a reply, plus stored markup to append when a lookup finds some.
struct TVerdict {
    std::string CStat, XMotivo, Markup = "";
};

// A query of what the services keep: found, the stored markup with that status; else the
// other; "215" for a request that failed its schema.
TVerdict Lookup(TSefazState& state, const TServiceCall& call, const std::map<std::string, std::string>& table,
                const std::string& key, TVerdict found, TVerdict missing) {
    if (!call.SchemaError.empty()) return {"215", SchemaMotivo(call.SchemaError), ""};
    // Takes the lock itself, so callers must not hold it: std::mutex cannot be locked twice by one
    // thread. The table is a member of the state and its entry is copied out before the lock ends.
    std::lock_guard<std::mutex> lock(state.Mutex);
    auto it = table.find(key);
    if (it == table.end()) return missing;
    found.Markup = it->second;
    return found;
}

}  // namespace

std::vector<std::string> Sections() {
    std::vector<std::string> out;
    for (const auto& entry : kUfCodes) out.push_back(entry[0]);
    // The 27 states are followed by the two contingency services and the national environment, 30
    // names in all. StateCode returns an empty text for these last three, and callers use that to
    // tell them from states.
    out.insert(out.end(), {"SVCAN", "SVCRS", "AN"});
    return out;
}

std::string StateCode(const std::string& uf) {
    for (const auto& entry : kUfCodes)
        if (uf == entry[0]) return entry[1];
    return "";
}

std::string AnswerTime() {
    // The clock is moved back three hours and then formatted as UTC, so the text has the fixed
    // offset -03:00 whatever the machine's time zone: 12:00 UTC gives 09:00:00-03:00. Callers cut
    // the year and month out by position, so the format must not shift.
    std::time_t t = std::time(nullptr) - 3 * 3600;
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S-03:00", &utc);
    return text;
}

std::string AnswerStatus(TSefazState&, const TServiceCall& call) {
    bool ok = call.SchemaError.empty();
    std::string head = ok ? Head(TpAmb(call), "107", "Serviço em Operação")
                          : Head(TpAmb(call), "215", SchemaMotivo(call.SchemaError));
    // The average time is given only while the service reports itself in operation.
    return Doc("retConsStatServ", Layout(call),
               head + Tag("cUF", CUF(call)) + Tag("dhRecbto", AnswerTime()) + (ok ? Tag("tMed", "1") : ""));
}

std::string AnswerBatch(TSefazState& state, const TServiceCall& call) {
    if (!call.SchemaError.empty()) return BatchAnswer(call, "215", SchemaMotivo(call.SchemaError), "");
    bool sync = ChildText(Root(call), "indSinc") == "1";
    // Refused before any signature or store is looked at, so the notes stay unknown and may be
    // sent again.
    if (sync && ChildElements(Root(call), "NFe").size() > 1)
        return BatchAnswer(call, "452",
                           "Rejeição: Solicitada resposta síncrona para Lote com mais de uma NF-e (indSinc=1)", "");
    std::vector<TSigned> notes = CheckSignatures(state, call, "NFe", "infNFe");
    // Signatures are verified before this point, so that work does not hold up other requests. The
    // lock then covers judging and storing as one step, which keeps two batches from both
    // authorising the same key.
    std::lock_guard<std::mutex> lock(state.Mutex);
    std::vector<std::string> prots = JudgeNotes(state, call, notes);
    // The check above leaves at most one note in a synchronous batch, so the first protocol is the
    // whole result.
    if (sync) return BatchAnswer(call, "104", "Lote processado", prots.front());
    // State, 1 and a twelve-digit counter make 15 digits, such as 351000000000001; AnswerReceipt
    // accepts no other length.
    std::string receipt = CUF(call) + "1" + Digits(++state.Receipts, 12);
    // The notes are already judged here and their protocols only wait under the receipt. The
    // receipt query decides nothing, and repeating it gives the same protocols.
    for (const std::string& p : prots) state.Lots[receipt] += p;
    return BatchAnswer(call, "103", "Lote recebido com sucesso",
                       Tag("infRec", Tag("nRec", receipt) + Tag("tMed", "1")));
}

std::string AnswerReceipt(TSefazState& state, const TServiceCall& call) {
    std::string receipt = ChildText(Root(call), "nRec");
    // A malformed number is replaced by zeros, so the reply still has a receipt of the right form.
    // No issued receipt matches it, as each begins with a state code.
    if (!AllDigits(receipt, 15, 15)) receipt = std::string(15, '0');
    TVerdict v = Lookup(state, call, state.Lots, receipt, {"104", "Lote processado"}, {"106", "Lote não localizado"});
    return Doc("retConsReciNFe", Layout(call),
               Tag("tpAmb", TpAmb(call)) + Tag("verAplic", kVerAplic) + Tag("nRec", receipt) + Tag("cStat", v.CStat) +
                   Tag("xMotivo", v.XMotivo) + Tag("cUF", CUF(call)) + Tag("dhRecbto", AnswerTime()) + v.Markup);
}

std::string AnswerProtocol(TSefazState& state, const TServiceCall& call) {
    std::string key = ChildText(Root(call), "chNFe");
    // As with receipts, a malformed key becomes 44 zeros: the reply keeps its form and the lookup
    // finds nothing.
    if (!AllDigits(key, 44, 44)) key = std::string(44, '0');
    TVerdict v = Lookup(state, call, state.Authorised, key, {"100", "Autorizado o uso da NF-e"},
                        {"217", "Rejeição: NF-e não consta na base de dados da SEFAZ"});
    // The key's first two digits name the state; the request or endpoint decides only when they
    // are no known code.
    std::string cUF = IsStateCode(key.substr(0, 2)) ? key.substr(0, 2) : CUF(call);
    return Doc("retConsSitNFe", Layout(call),
               Head(TpAmb(call), v.CStat, v.XMotivo) + Tag("cUF", cUF) + Tag("dhRecbto", AnswerTime()) +
                   Tag("chNFe", key) + v.Markup);
}

std::string AnswerVoiding(TSefazState& state, const TServiceCall& call) {
    xmlNode* inf = FirstChild(Root(call), "infInut");
    // Starts out as the schema rejection and is overwritten when the schema passed, so the reply
    // is built in one place for both cases.
    std::string cStat = "215", xMotivo = SchemaMotivo(call.SchemaError), range, nProt;
    if (call.SchemaError.empty()) {
        // With an empty parent the document element is the single holder, so there is exactly one
        // result.
        TSigned s = CheckSignatures(state, call, "", "infInut").front();
        std::lock_guard<std::mutex> lock(state.Mutex);
        ApplyRejection(state, s);
        cStat = s.Accepted() ? "102" : s.CStat;
        xMotivo = s.Accepted() ? "Inutilização de número homologado" : s.XMotivo;
        // The numbers asked for are echoed for a rejected request too; only the protocol further
        // down depends on acceptance.
        for (const char* f : {"ano", "CNPJ", "mod", "serie", "nNFIni", "nNFFin"})
            if (FirstChild(inf, f)) range += Tag(f, XmlEscape(ChildText(inf, f)));
        if (s.Accepted()) nProt = Tag("nProt", NewProtocol(state, CUF(call)));
    }
    std::string body = Head(TpAmb(call), cStat, xMotivo) + Tag("cUF", CUF(call)) + range +
                       Tag("dhRecbto", AnswerTime()) + nProt;
    return Doc("retInutNFe", Layout(call), Tag("infInut", body));
}

std::string AnswerRegistry(TSefazState&, const TServiceCall& call) {
    xmlNode* cons = FirstChild(Root(call), "infCons");
    std::string uf = ChildText(cons, "UF");
    // An unknown state is answered as SP, so the code written from it below is never empty.
    if (StateCode(uf).empty()) uf = "SP";
    std::string document = Tag("CNPJ", "11222333000181");
    // A later match overwrites an earlier one, so CPF wins over CNPJ and CNPJ over IE. With none
    // of them, or after a schema error, the default CNPJ stays.
    for (const char* f : {"IE", "CNPJ", "CPF"})
        if (FirstChild(cons, f) && call.SchemaError.empty()) document = Tag(f, ChildText(cons, f));
    std::string cStat = "215", xMotivo = SchemaMotivo(call.SchemaError), cad;
    if (call.SchemaError.empty()) {
        cStat = "111", xMotivo = "Consulta cadastro com uma ocorrência";
        // A query by IE gets that IE back with the default CNPJ; a query by CNPJ or CPF gets its
        // document back with the default IE. The record therefore always has both an IE and a
        // document.
        std::string ie = FirstChild(cons, "IE") ? ChildText(cons, "IE") : "123456789012";
        std::string id = FirstChild(cons, "IE") ? Tag("CNPJ", "11222333000181") : document;
        cad = Tag("infCad", Tag("IE", ie) + id + Tag("UF", uf) + Tag("cSit", "1") + Tag("indCredNFe", "1") +
                                Tag("indCredCTe", "4") + Tag("xNome", "CONTRIBUINTE DE TESTE"));
    }
    std::string cons2 = Tag("verAplic", kVerAplic) + Tag("cStat", cStat) + Tag("xMotivo", xMotivo) + Tag("UF", uf) +
                        document + Tag("dhCons", AnswerTime()) + Tag("cUF", StateCode(uf)) + cad;
    return Doc("retConsCad", "2.00", Tag("infCons", cons2));
}

std::string AnswerGtin(TSefazState&, const TServiceCall& call) {
    std::string gtin = ChildText(Root(call), "GTIN");
    bool ok = call.SchemaError.empty();
    std::string head = Tag("verAplic", kVerAplic) +
                       (ok ? Tag("cStat", "9490") + Tag("xMotivo", "Consulta realizada com sucesso")
                           : Tag("cStat", "215") + Tag("xMotivo", SchemaMotivo(call.SchemaError))) +
                       Tag("dhResp", AnswerTime());
    // Any code that passes the schema is found and gets the same product. The type is the code's
    // length, so a code of 13 digits gives 13.
    std::string product = ok ? Tag("GTIN", gtin) + Tag("tpGTIN", std::to_string(gtin.size())) +
                                   Tag("xProd", "PRODUTO DE TESTE") + Tag("NCM", "61091000")
                             : "";
    return Doc("retConsGTIN", "1.00", head + product);
}

// The schema errors of one event's lot: the common lot, then the event type's own schema
// (the extension schemas declare only detEvento, so each detEvento is checked alone).
std::string EventSchemaErrors(const TServiceCall& call, const std::vector<xmlNode*>& events) {
    if (!call.SchemaError.empty()) return call.SchemaError;
    for (xmlNode* e : events) {
        std::string type = Text(FindDescendant(e, "tpEvento"));
        // A type without an entry here has passed once the common lot is valid. The first error
        // found ends the search and rejects the whole lot.
        for (const auto& entry : kEventSchemas) {
            if (type != entry[0]) continue;
            std::string error;
            if (type.compare(0, 4, "1115") == 0) {
                TXmlDocPtr det = CopyToDocument(FindDescendant(e, "detEvento"));
                error = det ? SchemaErrors(det.get(), ReferenceSchemaDir() + entry[1]) : "detEvento missing";
            } else {
                error = SchemaErrors(call.Doc, ReferenceSchemaDir() + entry[1]);
            }
            if (!error.empty()) return error;
        }
    }
    return "";
}

// Statuses under which the authority registers an event.
bool Registered(const std::string& cStat) { return cStat == "135" || cStat == "136" || cStat == "155"; }

// The summary of a registered event (resEvento 1.01).
std::string ResEvento(const xmlNode* inf, const std::string& key, const std::string& dhRegEvento,
                      const std::string& nProt) {
    std::string desc = Text(FindDescendant(inf, "descEvento"));
    // Descriptions under five bytes get a prefix, so "CCe" becomes "Evento CCe". The cut at 60
    // counts bytes; if it splits an accented letter, Motivo turns the half left over into a
    // question mark.
    if (desc.size() < 5) desc = "Evento " + desc;
    return Doc("resEvento", "1.01",
               Tag("cOrgao", ChildText(inf, "cOrgao")) + DocumentOf(inf) + Tag("chNFe", key) +
                   Tag("dhEvento", ChildText(inf, "dhEvento")) + Tag("tpEvento", ChildText(inf, "tpEvento")) +
                   Tag("nSeqEvento", ChildText(inf, "nSeqEvento")) + Tag("xEvento", Motivo(desc.substr(0, 60))) +
                   Tag("dhRecbto", dhRegEvento) + Tag("nProt", nProt));
}

std::string AnswerEvents(TSefazState& state, const TServiceCall& call) {
    std::vector<xmlNode*> events = ChildElements(Root(call), "evento");
    std::string error = EventSchemaErrors(call, events);
    std::string idLote = ChildText(Root(call), "idLote");
    if (!AllDigits(idLote, 1, 15)) idLote = "0";
    std::string cOrgao = Text(FindDescendant(Root(call), "cOrgao"));
    // Falls back to the section's state and then to 91. Two digits are needed because this code
    // also goes into the protocol numbers below, whose length is fixed.
    if (!AllDigits(cOrgao, 2, 2)) cOrgao = StateCode(call.Section).empty() ? "91" : StateCode(call.Section);
    std::string head = Tag("idLote", idLote) + Tag("tpAmb", TpAmb(call)) + Tag("verAplic", kVerAplic) + Tag("cOrgao", cOrgao);
    if (!error.empty())
        return Doc("retEnvEvento", "1.00", head + Tag("cStat", "215") + Tag("xMotivo", SchemaMotivo(error)));
    std::vector<TSigned> signatures = CheckSignatures(state, call, "evento", "infEvento");
    std::lock_guard<std::mutex> lock(state.Mutex);
    TEventScript script;
    // One script serves one lot; it is taken only after the schema check, so a lot refused there
    // leaves it in the queue. With no script the default one changes nothing.
    if (!state.EventScripts.empty()) script = state.EventScripts.front(), state.EventScripts.pop_front();
    std::vector<std::string> results;
    for (size_t i = 0; i < events.size(); ++i) {
        xmlNode* inf = FirstChild(events[i], "infEvento");
        std::string type = ChildText(inf, "tpEvento");
        TSigned s = signatures[i];
        std::string cStat = type == "110140" ? "136" : "135", xMotivo = "Evento registrado e vinculado a NF-e";
        // A bad signature is reported as it is, without using up a queued rejection.
        if (!s.Accepted()) cStat = s.CStat, xMotivo = s.XMotivo;
        else if (auto r = TakeRejection(state)) cStat = r->CStat, xMotivo = Motivo(r->XMotivo);
        std::string desc = Text(FindDescendant(inf, "descEvento"));
        // A key from the script replaces the event's own in the reply, and the distributed
        // documents are filed under it as well.
        const std::string key = script.Key.empty() ? ChildText(inf, "chNFe") : script.Key;
        const std::string dhRegEvento = AnswerTime();
        // Decided by the status alone: a queued entry with status 155 counts as registered, so
        // that event gets a protocol and is stored and distributed.
        const std::string nProt = Registered(cStat) ? NewProtocol(state, cOrgao) : "";
        std::string body = Tag("tpAmb", ChildText(inf, "tpAmb")) + Tag("verAplic", kVerAplic) +
                           Tag("cOrgao", ChildText(inf, "cOrgao")) + Tag("cStat", cStat) + Tag("xMotivo", xMotivo) +
                           Tag("chNFe", key) +
                           Tag("tpEvento", type) + (desc.size() >= 5 ? Tag("xEvento", Motivo(desc.substr(0, 60))) : "") +
                           Tag("nSeqEvento", ChildText(inf, "nSeqEvento")) +
                           // The EPEC answer names the author's organ (its own answer layout).
                           (type == "110140" ? Tag("cOrgaoAutor", Text(FindDescendant(inf, "cOrgaoAutor"))) : "") +
                           Tag("dhRegEvento", dhRegEvento) + (nProt.empty() ? "" : Tag("nProt", nProt));
        results.push_back("<retEvento versao=\"1.00\">" + Tag("infEvento", body) + "</retEvento>");
        // A refused event appears in the reply, but it is neither kept nor distributed.
        if (!Registered(cStat)) continue;
        state.Events.push_back({Markup(events[i]), results.back()});
        Distribute(state, "resEvento_v1.01.xsd", ResEvento(inf, key, dhRegEvento, nProt), key);
        Distribute(state, "procEventoNFe_v1.00.xsd", Doc("procEventoNFe", "1.00", state.Events.back().Evento +
                                                                                       results.back()),
                   key);
    }
    // Done after storing, so each event is kept with its own result and only the order in the
    // reply changes.
    if (script.ReverseOrder) std::reverse(results.begin(), results.end());
    std::string all;
    for (const std::string& r : results) all += r;
    // The lot as a whole reports 128 even when single events were refused; their own status stands
    // in each result.
    return Doc("retEnvEvento", "1.00", head + Tag("cStat", "128") + Tag("xMotivo", "Lote de Evento Processado") + all);
}

void Distribute(TSefazState& state, const std::string& schema, const std::string& xml, const std::string& key) {
    // Numbers rise by one with each document added at the end, so the list stays sorted by NSU. No
    // lock is taken here: the services above call this with it held.
    state.Distribution.push_back({Digits(++state.Nsu, 15), schema, xml, key});
}

std::string AnswerDistribution(TSefazState& state, const TServiceCall& call) {
    std::string head = Tag("tpAmb", TpAmb(call)) + Tag("verAplic", kVerAplic);
    std::string zero(15, '0');
    if (!call.SchemaError.empty())
        return Doc("retDistDFeInt", "1.01",
                   head + Tag("cStat", "215") + Tag("xMotivo", SchemaMotivo(call.SchemaError)) +
                       Tag("dhResp", AnswerTime()) + Tag("ultNSU", zero) + Tag("maxNSU", zero));
    std::lock_guard<std::mutex> lock(state.Mutex);
    const std::string max = Digits(state.Nsu, 15);
    // distNSU: what came after ultNSU (50 at most); consNSU: that document; consChNFe: the
    // note of that key.
    const xmlNode* dist = FirstChild(Root(call), "distNSU");
    const std::string after = ChildText(dist, "ultNSU");
    const std::string nsu = ChildText(FirstChild(Root(call), "consNSU"), "NSU");
    const std::string key = ChildText(FirstChild(Root(call), "consChNFe"), "chNFe");
    // Pointers into the stored list, good only because the lock is held to the end and nothing is
    // added meanwhile.
    std::vector<const TDistributionDoc*> found;
    for (const TDistributionDoc& d : state.Distribution) {
        // Comparing as text works because NSUs are padded to 15 digits: 000000000000009 sorts
        // before 000000000000010. A query by key finds only the full note, not its summary or the
        // events filed under the same key.
        const bool wanted = dist ? d.Nsu > after : !nsu.empty() ? d.Nsu == nsu : d.Key == key && d.Schema == kProcNFeSchema;
        if (wanted && found.size() < 50) found.push_back(&d);
    }
    // For distNSU the highest number is returned as ultNSU, which tells the caller it is up to
    // date; the other two queries get zeros there.
    if (found.empty())
        return Doc("retDistDFeInt", "1.01",
                   head + Tag("cStat", "137") + Tag("xMotivo", "Nenhum documento localizado") +
                       Tag("dhResp", AnswerTime()) + Tag("ultNSU", dist ? max : zero) + Tag("maxNSU", max));
    std::string docs;
    for (const TDistributionDoc* d : found) {
        std::string content = Base64Encode(Gzip(d->Xml));
        // docs is empty only for the first document, so one scripted content replaces one document
        // in a reply and the rest keep their real content.
        if (docs.empty() && !state.DocZipScripts.empty())
            content = state.DocZipScripts.front(), state.DocZipScripts.pop_front();
        docs += "<docZip NSU=\"" + d->Nsu + "\" schema=\"" + XmlEscape(d->Schema) + "\">" + content + "</docZip>";
    }
    // For distNSU, ultNSU is the last document sent, and the caller asks again from there until it
    // equals maxNSU. With 120 documents numbered from 1 and a start at zero, the replies end at
    // 50, 100 and 120.
    return Doc("retDistDFeInt", "1.01",
               head + Tag("cStat", "138") + Tag("xMotivo", "Documento localizado") + Tag("dhResp", AnswerTime()) +
                   Tag("ultNSU", dist ? found.back()->Nsu : max) + Tag("maxNSU", max) + Tag("loteDistDFeInt", docs));
}

std::string AnswerAddressedNotes(TSefazState&, const TServiceCall& call) {
    // The service is retired: it answers that nothing is addressed to the issuer.
    std::string head = Tag("tpAmb", TpAmb(call)) + Tag("verAplic", kVerAplic);
    if (!call.SchemaError.empty())
        return Doc("retConsNFeDest", "1.01",
                   head + Tag("cStat", "215") + Tag("xMotivo", SchemaMotivo(call.SchemaError)) +
                       Tag("dhResp", AnswerTime()));
    return Doc("retConsNFeDest", "1.01",
               head + Tag("cStat", "137") + Tag("xMotivo", "Nenhum documento localizado para o Destinatario") +
                   Tag("dhResp", AnswerTime()) + Tag("indCont", "0"));
}

namespace {

std::string Zipped(const std::string& xml) { return Base64Encode(Gzip(xml)); }

// The retNFe of one requested key in the form of the script (state locked).
std::string RetNFe(TSefazState& state, const std::string& key, const TDownloadScript& script) {
    const std::string answered = script.Key.empty() ? key : script.Key;
    // The search uses the key that was asked for; a key from the script changes only what the
    // reply claims to answer.
    auto note = state.Notes.find(key);
    if (note == state.Notes.end())
        return Tag("retNFe", Tag("chNFe", answered) + Tag("cStat", "217") +
                                 Tag("xMotivo", "Rejeição: NF-e não consta na base de dados da SEFAZ"));
    // KeepAuthorised fills both stores under the same key, so a note found above has its protocol
    // here.
    const std::string prot = state.Authorised[key];
    // The stored protocol has no namespace of its own, as it normally sits inside a larger
    // document. Zipped alone it needs one, so the opening name is cut off and written again with
    // the namespace, leaving the version attribute in place.
    const std::string protNFe = "<protNFe xmlns=\"" + std::string(kNs) + "\"" + prot.substr(std::string("<protNFe").size());
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    std::string form;
    // The first two forms send note and protocol as separate zipped parts and differ in whether
    // the note has an XML declaration; the protocol has one in both. The other two send the joined
    // document, as plain markup or zipped.
    switch (script.Form) {
        case TDownloadForm::Zip:
        case TDownloadForm::ZipWithDeclaration:
            form = Tag("procNFeGrupoZip",
                       Tag("NFeZip", Zipped((script.Form == TDownloadForm::Zip ? "" : declaration) + note->second)) +
                           Tag("protNFeZip", Zipped(declaration + protNFe)));
            break;
        case TDownloadForm::ProcNFe:
            form = "<procNFe schema=\"" + std::string(kProcNFeSchema) + "\">" + NFeProc(note->second, prot) + "</procNFe>";
            break;
        case TDownloadForm::ProcNFeZip: form = Tag("procNFeZip", Zipped(NFeProc(note->second, prot))); break;
    }
    return Tag("retNFe", Tag("chNFe", answered) + Tag("cStat", "140") + Tag("xMotivo", "Download disponibilizado") + form);
}

}  // namespace

std::string AnswerDownload(TSefazState& state, const TServiceCall& call) {
    std::string head = Tag("tpAmb", TpAmb(call)) + Tag("verAplic", kVerAplic);
    if (!call.SchemaError.empty())
        return Doc("retDownloadNFe", "1.00",
                   head + Tag("cStat", "215") + Tag("xMotivo", SchemaMotivo(call.SchemaError)) +
                       Tag("dhResp", AnswerTime()));
    std::lock_guard<std::mutex> lock(state.Mutex);
    TDownloadScript script;
    // One script is taken for the whole request and applies to each key in it.
    if (!state.DownloadScripts.empty()) script = state.DownloadScripts.front(), state.DownloadScripts.pop_front();
    std::string notes;
    for (xmlNode* key : ChildElements(Root(call), "chNFe")) notes += RetNFe(state, Text(key), script);
    return Doc("retDownloadNFe", "1.00",
               head + Tag("cStat", "139") + Tag("xMotivo", "Pedido de Download processado") +
                   Tag("dhResp", AnswerTime()) + notes);
}

std::string AnswerCle(TSefazState& state, const TServiceCall& call) {
    std::lock_guard<std::mutex> lock(state.Mutex);
    std::string cStat = "129", xMotivo = "CL-e cadastrada com sucesso", chave;
    if (!call.SchemaError.empty()) {
        cStat = "225";
        xMotivo = SchemaMotivo(call.SchemaError);
    } else if (auto r = TakeRejection(state)) {
        cStat = r->CStat;
        xMotivo = Motivo(r->XMotivo);
    } else {
        // The state is looked up in capitals, so "sp" also gives 35; an unknown one falls back to
        // 35.
        std::string uf = StateCode(UpperText(ChildText(FirstChild(Root(call), "CLe"), "cUFOrigem")));
        // State, year, month and 38 digits of the counter make 44. The counter is the one the
        // protocol numbers use, so keys and protocols advance together.
        chave = (uf.empty() ? "35" : uf) + AnswerTime().substr(2, 2) + AnswerTime().substr(5, 2) +
                Digits(++state.Protocols, 38);
    }
    return Doc("retCadCLe", "1.00",
               Tag("tpAmb", TpAmb(call)) + Tag("verAplic", kVerAplic) + Tag("cStat", cStat) +
                   Tag("xMotivo", xMotivo) + (chave.empty() ? "" : Tag("chvCLe", chave)) +
                   Tag("dhRecbto", AnswerTime()));
}

// ---- DPEC: the national environment's declaration and its query -----------------------------

std::string AnswerDpecReception(TSefazState& state, const TServiceCall& call) {
    xmlNode* inf = FirstChild(Root(call), "infDPEC");
    std::string cStat = "225", xMotivo = SchemaMotivo(call.SchemaError), registro;
    if (call.SchemaError.empty()) {
        TSigned s = CheckSignatures(state, call, "", "infDPEC").front();
        std::lock_guard<std::mutex> lock(state.Mutex);
        ApplyRejection(state, s);
        cStat = s.Accepted() ? "124" : s.CStat;
        xMotivo = s.Accepted() ? "DPEC recebido pelo Sistema de Contingência Eletrônica" : s.XMotivo;
        if (s.Accepted()) {
            // Nine, two digits of the year and a twelve-digit counter make 15, such as
            // 924000000000001 for the first of 2024. AnswerDpecQuery accepts registrations of this
            // length only.
            TDpec dpec{"9" + AnswerTime().substr(2, 2) + Digits(++state.DpecCount, 12), AnswerTime(), {}};
            // The keys are kept with the registration, so a later query can find the declaration
            // by either.
            for (xmlNode* res : ChildElements(inf, "resNFe")) dpec.Keys.push_back(ChildText(res, "chNFe"));
            registro = Tag("dhRegDPEC", dpec.DateTime) + Tag("nRegDPEC", dpec.Registration);
            for (const std::string& key : dpec.Keys) registro += Tag("chNFe", key);
            state.Dpecs.push_back(dpec);
        }
    }
    return Doc("retDPEC", "1.01",
               Tag("infDPECReg", Tag("tpAmb", TpAmb(call)) + Tag("verAplic", kVerAplic) + Tag("cStat", cStat) +
                                     Tag("xMotivo", xMotivo) + registro));
}

std::string AnswerDpecQuery(TSefazState& state, const TServiceCall& call) {
    const std::string key = ChildText(Root(call), "chNFe"), registration = ChildText(Root(call), "nRegDPEC");
    std::string cStat = "126", xMotivo = "Rejeição: Inexiste DPEC para a chave ou o registro informado", found;
    // The form is checked by hand here: the right element and namespace, then 44 digits if a key
    // element is present, otherwise a registration of 15 digits.
    if (!IsElement(Root(call), "consDPEC", kNs) || (FirstChild(Root(call), "chNFe") ? !AllDigits(key, 44, 44)
                                                                                    : !AllDigits(registration, 15, 15))) {
        cStat = "225", xMotivo = SchemaMotivo("consDPEC com chNFe de 44 ou nRegDPEC de 15 dígitos esperado");
    } else {
        std::lock_guard<std::mutex> lock(state.Mutex);
        for (const TDpec& d : state.Dpecs)
            if (d.Registration == registration || std::find(d.Keys.begin(), d.Keys.end(), key) != d.Keys.end()) {
                cStat = "125", xMotivo = "DPEC localizado";
                // Assigned rather than appended, so if several declarations hold the same key the
                // one registered last is returned.
                found = Tag("dhRegDPEC", d.DateTime) + Tag("nRegDPEC", d.Registration);
                for (const std::string& k : d.Keys) found += Tag("chNFe", k);
            }
    }
    return Doc("retConsDPEC", "1.01",
               Tag("tpAmb", TpAmb(call)) + Tag("verAplic", kVerAplic) + Tag("cStat", cStat) + Tag("xMotivo", xMotivo) +
                   found);
}

}  // namespace zeb::test::sefaz
