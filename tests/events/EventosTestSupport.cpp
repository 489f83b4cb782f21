/*
 * Builds the correction-letter texts that the event tests send and the answers they read back.
 * InfEventoCCe fills the event template, AssinarEvento wraps and signs the result, and EnvEvento
 * joins signed events into a lot, while RetEvento and RetEnvEvento compose the answer side. The
 * functions return plain strings and keep no state between calls, but an event has to be signed
 * before it is put into a lot.
 */
#include "tests/events/EventosTestSupport.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeTemplates.h"
#include "platform/runtime/zebFormat.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::test {

namespace {
// Two digits for the end of the event Id: 1 gives 01, 12 stays 12.
std::string Seq(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

std::string InfEventoCCe(const std::string& chave, int nSeq, const std::string& xCorrecao,
                         const std::string& templateCCe) {
    const std::string t =
        templateCCe.empty() ? TzebNFeTemplates::LoadTemplate(vm60, "SP", "eventocce.xml", nullptr) : templateCCe;
    // The sequence goes in twice, padded at the end of the Id and unpadded as a value of its own.
    return Format(t, {"ID110110" + chave + Seq(nSeq), "35", "2", "<CNPJ>11222333000181</CNPJ>", chave,
                      "2024-01-15T11:00:00-03:00", std::to_string(nSeq), xCorrecao});
}

std::string AssinarEvento(const std::string& infEvento, const std::string& wrapper) {
    const std::string w =
        wrapper.empty() ? TzebNFeTemplates::LoadTemplate(vm60, "SP", "assinarevento.xml", nullptr) : wrapper;
    // The text must hold an Id in double quotes; adding 4 steps over Id=" to the first character
    // of the value.
    const size_t id = infEvento.find("Id=\"") + 4;
    TzebVelkor gov;
    gov.SignerSettings()->SetCertificateType(velkor::ctFile);
    gov.SignerSettings()->SetCertificatePath(TestPki().File("signer.p12"));
    gov.SignerSettings()->SetCertificatePassword(TestPki().Password);
    gov.SignerSettings()->SetXmlElement("infEvento");
    return gov.SignXmlById(Format(w, {infEvento, ""}),
                           infEvento.substr(id, infEvento.find('"', id) - id));
}

std::string EnvEvento(const std::vector<std::string>& eventos, const std::string& idLote) {
    std::string lote = "<envEvento xmlns=\"" + kNFeNs + "\" versao=\"1.00\">" + Tag("idLote", idLote);
    for (const std::string& e : eventos) lote += e;
    return lote + "</envEvento>";
}

std::string RetEvento(const TRetEvento& r) {
    // With a one-digit sequence the protocol has 15 digits: 12 fixed ones, the sequence, then 77.
    return "<retEvento versao=\"1.00\"><infEvento>" + Tag("tpAmb", "2") + Tag("verAplic", "SP_EVENTOS_PL_100") +
           Tag("cOrgao", "35") + Tag("cStat", r.CStat) + Tag("xMotivo", "Evento registrado e vinculado a NF-e") +
           Tag("chNFe", r.Chave) + Tag("tpEvento", r.TpEvento) + Tag("xEvento", "Carta de Correcao") +
           Tag("nSeqEvento", r.NSeq) + Tag("dhRegEvento", "2024-01-15T11:00:05-03:00") +
           Tag("nProt", "135240000000" + r.NSeq + "77") + "</infEvento></retEvento>";
}

std::string RetEnvEvento(const std::vector<TRetEvento>& rets) {
    std::string corpo;
    for (const TRetEvento& r : rets) corpo += RetEvento(r);
    // The lot's own status 128 comes before the 135 of its events, so a search for the first cStat
    // gives 128.
    return "<retEnvEvento xmlns=\"" + kNFeNs + "\" versao=\"1.00\">" + Tag("idLote", "1") + Tag("tpAmb", "2") +
           Tag("verAplic", "SP_EVENTOS_PL_100") + Tag("cOrgao", "35") + Tag("cStat", "128") +
           Tag("xMotivo", "Lote de Evento Processado") + corpo + "</retEnvEvento>";
}

}  // namespace zeb::test
