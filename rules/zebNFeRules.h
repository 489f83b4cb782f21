#pragma once
// The base of every NF-e rule, the base of the rules that judge each item, and the helpers
// the rules share. Amounts are read as exact decimals; "now" is the runtime's clock.
#include <memory>
#include <string>

#include "core/zebNFeType.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebDecimal.h"
#include "rules/zebRules.h"

namespace zeb {

class TzebGovUtils;
class TXmlDataSetNFe;
class TXmlFieldNFe;

// A decimal text of a document ("1234.56"; only the first "." is the decimal point);
// the empty text gives 0. EConversionError for any other text.
double XmlStrToFloat(const std::string& aValor);
TDecimal XmlStrToDecimal(const std::string& aValor);
// reference - tolerance <= value <= reference + tolerance, exactly.
bool CompareDecimalComTolerancia(const TDecimal& aValor, const TDecimal& aReferencia,
                                 const TDecimal& aTolerancia);

class TzebNFeRule : public TzebRule {
public:
    TzebNFeRule(const std::string& aName, const std::string& aFieldName,
                const std::string& aCodMensagem, const std::string& aMensagem);
    TzebNFeRule(const std::string& aName, const std::string& aFieldName,
                const std::string& aCodMensagem, const std::string& aMensagem,
                TVersaoManual aVersaoManual);
    ~TzebNFeRule() override;

    void execute() override;

    const std::string& CodMensagem() const { return fCodMensagem; }
    const std::string& Mensagem() const { return fMensagem; }
    TVersaoManual VersaoManual() const { return fVersaoManual; }
    void SetVersaoManual(TVersaoManual value) { fVersaoManual = value; }
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& value) { fDiretorioLogErro = value; }

    // EzebNFeRuleException when no document is bound.
    void CheckDataSet();
    // Raises the rule's failure: "[id]: code - message.\r\nVerifique o Campo: field".
    [[noreturn]] void FalharValidacao();
    // The group's current record holds a visible value other than its number and link.
    bool PossuiCampoPreenchido(const std::string& aGrupo);
    // The calendar day of aData is before that of aDataLimite (times and offsets ignored).
    bool VerificaDataAnterior(const std::string& aData, const std::string& aDataLimite);

protected:
    // The document's field of that name (on its group's current record) and its text.
    TXmlFieldNFe& Campo(const std::string& aNome);
    std::string Valor(const std::string& aNome);
    TXmlDataSetNFe& Grupo(const std::string& aNome);
    static TDateTime Agora() { return Now(); }
    TzebGovUtils& Utils() { return *FUtils; }

private:
    std::unique_ptr<TzebGovUtils> FUtils;
    std::string fCodMensagem;
    std::string fMensagem;
    TVersaoManual fVersaoManual = vm50;
    std::string fDiretorioLogErro;
};

// A rule judged on every item: the walk over group "H" puts every item group on the item.
class TzebNFeTemplateItem : public TzebNFeRule {
public:
    using TzebNFeRule::TzebNFeRule;

    void execute() override;
    // True when the current item is valid.
    virtual bool ExpressaoDeValidacao() = 0;

protected:
    TXmlDataSetNFe* fDS = nullptr;  // the item product group "I"
};

}  // namespace zeb
