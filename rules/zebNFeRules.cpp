/*
 * Gives rules their shared way of reading a document and reporting a failure. Reads go through
 * Campo or Grupo, which first require a bound data set and then, when the test flag is on, a
 * declared name; the text and decimal readers build on them. Field values come from the current
 * record of their group, so PercorrerGrupo and the item walk steer what the readers return by
 * moving that record. A failed check ends in FalharValidacao, whose exception stops the caller's
 * run.
 */
#include "rules/zebNFeRules.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebException.h"
#include "platform/runtime/zebStrUtils.h"
#include "rules/zebControllerRulesNFeDetail.h"

namespace zeb {

namespace {

// The text with its first "." as "," (the runtime's decimal separator of the rules).
std::string ComVirgula(const std::string& aValor) {
    // Only the first point changes: "1234.56" becomes "1234,56", while "1.234.56" becomes
    // "1,234.56", whose leftover point the conversion refuses.
    std::string s = aValor;
    const size_t ponto = s.find('.');
    if (ponto != std::string::npos) s[ponto] = ',';
    return s;
}

}  // namespace

double XmlStrToFloat(const std::string& aValor) {
    return aValor.empty() ? 0.0 : StrToFloat(ComVirgula(aValor), ',');
}

TDecimal XmlStrToDecimal(const std::string& aValor) {
    return aValor.empty() ? TDecimal() : TDecimal::Parse(ComVirgula(aValor), ',');
}

bool CompareDecimalComTolerancia(const TDecimal& aValor, const TDecimal& aReferencia,
                                 const TDecimal& aTolerancia) {
    // Both limits count as inside: with reference 10.00 and tolerance 0.01, 9.99 and 10.01 pass
    // and 10.02 does not.
    return aReferencia - aTolerancia <= aValor && aValor <= aReferencia + aTolerancia;
}

TzebNFeRule::TzebNFeRule(const std::string& aName, const std::string& aFieldName,
                         const std::string& aCodMensagem, const std::string& aMensagem)
    : FUtils(std::make_unique<TzebGovUtils>()), fCodMensagem(aCodMensagem), fMensagem(aMensagem) {
    // These two members belong to the base class, so they are assigned here and cannot stand in
    // the initializer list.
    fName = aName;
    fFieldName = aFieldName;
}

TzebNFeRule::TzebNFeRule(const std::string& aName, const std::string& aFieldName,
                         const std::string& aCodMensagem, const std::string& aMensagem,
                         TVersaoManual aVersaoManual)
    : TzebNFeRule(aName, aFieldName, aCodMensagem, aMensagem) {
    // Rules built with the four-argument constructor keep the default vm50 and so read the older
    // field names.
    fVersaoManual = aVersaoManual;
}

TzebNFeRule::~TzebNFeRule() = default;

void TzebNFeRule::execute() { CheckDataSet(); }

void TzebNFeRule::CheckDataSet() {
    if (!fDataSet)
        throw EzebNFeRuleException("DataSet não configurado para validação da NFe.",
                                   fDiretorioLogErro);
}

void TzebNFeRule::FalharValidacao() {
    // The document's log directory wins over the rule's own, which serves only when no document is
    // bound.
    throw EzebNFeRuleException("[%s]: %s - %s.\r\nVerifique o Campo: %s",
                               {Name(), fCodMensagem, fMensagem, FieldName()},
                               fDataSet ? fDataSet->DiretorioLogErro() : fDiretorioLogErro);
}

std::string TzebNFeRule::NomeDeclarado(std::string_view aDeclarado) const {
    // "refNFe_BA02|refNFe_B13" yields "refNFe_BA02" under vm50a and "refNFe_B13" otherwise; a name
    // without a bar is the same for every version.
    const size_t barra = aDeclarado.find('|');
    if (barra == std::string_view::npos) return std::string(aDeclarado);
    return std::string(fVersaoManual == vm50a ? aDeclarado.substr(0, barra) : aDeclarado.substr(barra + 1));
}

void TzebNFeRule::VerificaDeclaracao(const std::string& aNome) const {
    if (!detail::ExigirDeclaracoes()) return;
    for (std::string_view nome : Leituras()) {
        if (SameText(NomeDeclarado(nome), aNome)) return;
        // The "*" entry stands for whatever field the rule was registered with, so it is compared
        // with FieldName() and not with the name itself.
        if (nome == kCampoRegistrado && SameText(FieldName(), aNome)) return;
    }
    throw EzebNFeRuleException("A regra %s lê %s sem o declarar.", {ClassName(), aNome},
                               fDiretorioLogErro);
}

TXmlFieldNFe& TzebNFeRule::Campo(const std::string& aNome) {
    CheckDataSet();
    VerificaDeclaracao(aNome);
    return fDataSet->Campo(aNome);
}

std::string TzebNFeRule::Valor(const std::string& aNome) { return Campo(aNome).AsString(); }

TXmlDataSetNFe& TzebNFeRule::Grupo(const std::string& aNome) {
    CheckDataSet();
    VerificaDeclaracao(aNome);
    return fDataSet->FindDataSet(aNome);
}

std::string TzebNFeRule::ValorNoGrupo(const std::string& aGrupo, const std::string& aCampo) {
    TXmlDataSetNFe& grupo = Grupo(aGrupo);
    // The field needs a declaration of its own; declaring the group does not cover it.
    VerificaDeclaracao(aCampo);
    return grupo.FieldByName(aCampo).AsString();
}

TDecimal TzebNFeRule::Decimal(const std::string& aNome) { return XmlStrToDecimal(Valor(aNome)); }

bool TzebNFeRule::NaLista(const std::string& aValor, std::span<const std::string_view> aLista) {
    for (std::string_view item : aLista)
        if (SameText(aValor, std::string(item))) return true;
    return false;
}

const std::string& TzebNFeRule::NomePorVersao(const std::string& aNome310,
                                              const std::string& aNomeAnterior) const {
    return fVersaoManual == vm50a ? aNome310 : aNomeAnterior;
}

// An empty group gives true without a visit. A stopped walk leaves the group on the record that
// stopped it, a full one leaves it at the end, so reads after the call depend on the outcome.
bool TzebNFeRule::PercorrerGrupo(const std::string& aGrupo, const std::function<bool()>& aVisita) {
    TXmlDataSetNFe& grupo = Grupo(aGrupo);
    for (grupo.First(); !grupo.Eof(); grupo.Next())
        if (!aVisita()) return false;
    return true;
}

namespace {

// The text is judged: not empty and, when asked, not "NULL" in any case.
bool Julgado(const std::string& aTexto, bool aPularNull) {
    // "NULL" is the text the fix-up rules store in a field to leave it out, which is why callers
    // can ask to skip it.
    return !aTexto.empty() && !(aPularNull && SameText(aTexto, "NULL"));
}

}  // namespace

bool TzebNFeRule::CNPJInvalido(const std::string& aCampo, bool aPularNull) {
    const std::string texto = Valor(aCampo);
    return Julgado(texto, aPularNull) && !Utils().ValidateCNPJ(texto);
}

bool TzebNFeRule::CPFInvalido(const std::string& aCampo, bool aPularNull) {
    const std::string texto = Valor(aCampo);
    return Julgado(texto, aPularNull) && !Utils().ValidateCPF(texto);
}

bool TzebNFeRule::MunicipioInvalido(const std::string& aCampo) {
    return !ValidaCodigoMunicipio(Valor(aCampo));
}

bool TzebNFeRule::MunicipioForaDaUF(const std::string& aCampoMunicipio) {
    // Copy counts from 1, so "3550308" gives "35". An empty municipality gives an empty prefix and
    // so differs from any filled state code.
    return Copy(Valor(aCampoMunicipio), 1, 2) != Valor("cUF_B02");
}

bool TzebNFeRule::MunicipioForaDaUF(const std::string& aCampoMunicipio,
                                    const std::string& aCampoUF) {
    return Copy(Valor(aCampoMunicipio), 1, 2) != GetCodeUF(Valor(aCampoUF));
}

void TzebNFeRule::RegraPendente() const {
    throw EAbstractCallError("A verificação de " + ClassName() + " ainda não existe.");
}

bool TzebNFeRule::PossuiCampoPreenchido(const std::string& aGrupo) {
    return fDataSet->PossuiDadosCampo(Grupo(aGrupo));
}

bool TzebNFeRule::VerificaDataAnterior(const std::string& aData, const std::string& aDataLimite) {
    return XmlDateToDateTime(aData, fDiretorioLogErro) <
           XmlDateToDateTime(aDataLimite, fDiretorioLogErro);
}

void TzebNFeTemplateItem::execute() {
    CheckDataSet();
    // Groups "H" and "I" are fetched straight from the document, so item rules need not declare
    // them for this walk. fDS is set before the loop because ExpressaoDeValidacao may use it from
    // the first item on.
    fDS = &fDataSet->FindDataSet("I");
    TXmlDataSetNFe& itens = fDataSet->FindDataSet("H");
    // The first invalid item raises, so later items are not judged; a note without items passes.
    for (itens.First(); !itens.Eof(); itens.Next())
        if (!ExpressaoDeValidacao()) FalharValidacao();
}

}  // namespace zeb
