// The print data of a CL-e: "Dados" and "DadosChaves" filled from the enviCLe and its answer.
#include "binding/NFeVelkor_TLB.h"
#include "cle/zebCLeImpressao.h"
#include "cle/zebCleUtils.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Binds the nfx prefix used in the XPath queries below. Matching goes by namespace, so the
// document itself may use another prefix or none.
const std::string kNfx = std::string("xmlns:nfx=\"") + kNFeNamespace + "\"";

// "Dados"' fields, in order.
const char* const kCamposDados[] = {"ChaveCLe",  "TraNome",   "TraCNPJ",     "TraCPF",
                                    "Modalidade", "Situacao",  "Quantidade",  "VeicPlaca",
                                    "VeicCarreta", "VeicCarreta2", "UFOrigDest", "DataEmi"};

// (field, plate tag, UF tag) of the three vehicles.
struct TVeiculo {
    const char *Campo, *Placa, *UF;
};
// Each Campo must also stand in kCamposDados, because SetCampo looks the field up by name.
const TVeiculo kVeiculos[] = {{"VeicPlaca", "pVeic", "cUFVeic"},
                              {"VeicCarreta", "pCarreta", "cUFCarreta"},
                              {"VeicCarreta2", "pCarreta2", "cUFCarreta2"}};

// The separator appears only between two values: "ABC1234" and "SP" give "ABC1234 / SP", a blank
// plate and "SP" give "SP", and two blanks give an empty text.
std::string ParVeiculo(const std::string& aPlaca, const std::string& aUF) {
    const std::string placa = Trim(aPlaca), uf = Trim(aUF);
    if (!placa.empty() && !uf.empty()) return placa + " / " + uf;
    return placa.empty() ? uf : placa;
}

// String fields of one size, not required.
template <size_t N>
void Definir(TzebDataSet& ds, const std::string& aNome, const char* const (&aCampos)[N], int aTamanho) {
    // The definitions must be complete before CreateDataSet, which builds the dataset from them.
    // Clearing them first keeps a repeated call from adding the same fields twice.
    ds.SetName(aNome);
    ds.FieldDefs().Clear();
    for (const char* campo : aCampos) ds.FieldDefs().Add(campo, ftString, aTamanho, false);
    ds.CreateDataSet();
}

}  // namespace

// The sources are bound first, since DatasetCreateFields makes FDataSource the master of the keys.
// Called from a constructor, that virtual method runs in this class's version, even when a derived
// class overrides it.
TzebCLeDadosImpressao::TzebCLeDadosImpressao() {
    FDataSource.SetDataSet(&FDados);
    FDataSourceChave.SetDataSet(&FDadosChaves);
    DatasetCreateFields();
}

TzebCLeDadosImpressao::~TzebCLeDadosImpressao() = default;

TzebGovUtils& TzebCLeDadosImpressao::GetGovUtils() {
    if (!FUtils) FUtils = std::make_unique<TzebGovUtils>();
    return *FUtils;
}

void TzebCLeDadosImpressao::DatasetCreateFields() {
    Definir(FDados, "Dados", kCamposDados, 255);
    const char* const chaves[] = {"ChaveAcesso"};
    Definir(FDadosChaves, "DadosChaves", chaves, 44);
    // The keys' master is "Dados", with no link fields: every key belongs to the one CL-e.
    FDadosChaves.SetMasterSource(&FDataSource);
}

void TzebCLeDadosImpressao::SetChaveCLe(const std::string& aValue) { FChaveCLe = aValue; }

// Putting the tag back around its value gives a fragment with a single root, in which later
// lookups find only what lies inside that element.
std::string TzebCLeDadosImpressao::ObterValueTagTratado(const std::string& aTag, const std::string& aTxt, bool) {
    return "<" + aTag + ">" + TzebCLeXMLUtils::GetValueTag(aTag, aTxt) + "</" + aTag + ">";
}

void TzebCLeDadosImpressao::SetCampo(const char* aCampo, const std::string& aValor) {
    FDados.FieldByName(aCampo).SetAsString(aValor);
}

void TzebCLeDadosImpressao::ObterDadosTransportador(const std::string& aXml) {
    // The lookups below run on this fragment, so a CNPJ or xNome elsewhere in the CL-e is not
    // taken for the carrier's.
    const std::string t = ObterValueTagTratado("transportador", aXml, false);
    SetCampo("TraNome", TzebCLeXMLUtils::UnEscapeXml(TzebCLeXMLUtils::GetValueTag("xNome", t)));
    SetCampo("TraCNPJ", TzebCLeXMLUtils::GetValueTag("CNPJ", t));
    SetCampo("TraCPF", TzebCLeXMLUtils::GetValueTag("CPF", t));
}

void TzebCLeDadosImpressao::ObterDados(const std::string& aXml) {
    const std::string cle = ObterValueTagTratado("CLe", aXml, false);
    // Key and status come from the answer, not from the sent XML, so all records of one fill carry
    // the same two values.
    SetChaveCLe(TzebCLeXMLUtils::GetValueTag("chvCLe", FxmlRet));
    SetCampo("ChaveCLe", FChaveCLe);
    SetCampo("Situacao", TzebCLeXMLUtils::UnEscapeXml(TzebCLeXMLUtils::GetValueTag("xMotivo", FxmlRet)));
    // Unlike in ParVeiculo, the separator is written even when a side is empty: "35" and "33" give
    // "35 / 33", "35" alone gives "35 / ".
    SetCampo("UFOrigDest", TzebCLeXMLUtils::GetValueTag("cUFOrigem", cle) + " / " +
                               TzebCLeXMLUtils::GetValueTag("cUFDestino", cle));
    SetCampo("DataEmi", TzebCLeXMLUtils::GetValueTag("dEmi", cle));
}

void TzebCLeDadosImpressao::ObterDadosVeiculo(const std::string& aXml) {
    const std::string md = ObterValueTagTratado("mdTransp", aXml, false);
    for (const TVeiculo& v : kVeiculos)
        SetCampo(v.Campo, ParVeiculo(TzebCLeXMLUtils::GetValueTag(v.Placa, md), TzebCLeXMLUtils::GetValueTag(v.UF, md)));
}

void TzebCLeDadosImpressao::ObterModalidade(const std::string& aXml) {
    std::string no;
    // A rodoviario element that is found but yields no text still counts as "OUTRO".
    const bool rodoviario = GetGovUtils().XPathSelectSingleNode(aXml, ".//nfx:rodoviario", no, kNfx, false);
    SetCampo("Modalidade", rodoviario && !no.empty() ? "RODOVIARIO" : "OUTRO");
}

void TzebCLeDadosImpressao::LimparDataSet() {
    // The detail records go before those of their master.
    FDadosChaves.EmptyDataSet();
    FDados.EmptyDataSet();
}

void TzebCLeDadosImpressao::AdicionarChaves(const std::string& aXml) {
    TStringList chaves;
    // A failed query counts as no keys: Quantidade becomes "0" and no key record is added.
    // SetCampo writes to the current "Dados" record, so this method has to run between that
    // record's Append and Post.
    if (!GetGovUtils().XPathSelectNodes(aXml, ".//nfx:chvAcesso", chaves, kNfx, true)) chaves.Clear();
    SetCampo("Quantidade", IntToStr(chaves.Count()));
    for (int i = 0; i < chaves.Count(); ++i) {
        FDadosChaves.Append();
        FDadosChaves.FieldByName("ChaveAcesso").SetAsString(chaves[i]);
        FDadosChaves.Post();
    }
}

void TzebCLeDadosImpressao::PopulaDataSet() {
    // Without this, a second print would add its records to those of the first.
    LimparDataSet();
    // One selection of the batch, walked in order (as many as GetNumNotas counts).
    for (const std::string& envi : TzebCLeXMLUtils::getNotasXPath("enviCLe", FxmlEnv)) {
        // The helpers below write their fields into the record opened here and post nothing to
        // "Dados" themselves; only the Post at the end stores it. A batch without any enviCLe
        // leaves both datasets empty.
        FDados.Append();
        ObterDadosTransportador(envi);
        ObterDados(envi);
        ObterModalidade(envi);
        ObterDadosVeiculo(envi);
        AdicionarChaves(envi);
        FDados.Post();
    }
}

}  // namespace zeb
