#include "rules/zebNFeRules.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The text with its first "." as "," (the runtime's decimal separator of the rules).
std::string ComVirgula(const std::string& aValor) {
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
    return aReferencia - aTolerancia <= aValor && aValor <= aReferencia + aTolerancia;
}

TzebNFeRule::TzebNFeRule(const std::string& aName, const std::string& aFieldName,
                         const std::string& aCodMensagem, const std::string& aMensagem)
    : FUtils(std::make_unique<TzebGovUtils>()), fCodMensagem(aCodMensagem), fMensagem(aMensagem) {
    fName = aName;
    fFieldName = aFieldName;
}

TzebNFeRule::TzebNFeRule(const std::string& aName, const std::string& aFieldName,
                         const std::string& aCodMensagem, const std::string& aMensagem,
                         TVersaoManual aVersaoManual)
    : TzebNFeRule(aName, aFieldName, aCodMensagem, aMensagem) {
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
    throw EzebNFeRuleException("[%s]: %s - %s.\r\nVerifique o Campo: %s",
                               {Name(), fCodMensagem, fMensagem, FieldName()},
                               fDataSet ? fDataSet->DiretorioLogErro() : fDiretorioLogErro);
}

TXmlFieldNFe& TzebNFeRule::Campo(const std::string& aNome) {
    CheckDataSet();
    return fDataSet->Campo(aNome);
}

std::string TzebNFeRule::Valor(const std::string& aNome) { return Campo(aNome).AsString(); }

TXmlDataSetNFe& TzebNFeRule::Grupo(const std::string& aNome) {
    CheckDataSet();
    return fDataSet->FindDataSet(aNome);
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
    fDS = &Grupo("I");
    TXmlDataSetNFe& itens = Grupo("H");
    for (itens.First(); !itens.Eof(); itens.Next())
        if (!ExpressaoDeValidacao()) FalharValidacao();
}

}  // namespace zeb
