#pragma once
// The base of every NF-e rule, the base of the rules that judge each item, and the helpers
// the rules share. Amounts are read as exact decimals; "now" is the runtime's clock.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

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

// The names a rule reads: fields, groups, and kCampoRegistrado for its registered field.
using TLeituras = std::span<const std::string_view>;
inline constexpr std::string_view kCampoRegistrado = "*";

// Inside a rule class: its designed name.
#define ZEB_REGRA(Classe) \
    std::string ClassName() const override { return #Classe; }
// Inside a rule class: the field and group names it reads.
#define ZEB_LE(...)                                                    \
    ::zeb::TLeituras Leituras() const override {                       \
        static constexpr std::string_view kNomes[] = {__VA_ARGS__};   \
        return kNomes;                                                 \
    }

class TzebNFeRule : public TzebRule {
public:
    TzebNFeRule(const std::string& aName, const std::string& aFieldName,
                const std::string& aCodMensagem, const std::string& aMensagem);
    TzebNFeRule(const std::string& aName, const std::string& aFieldName,
                const std::string& aCodMensagem, const std::string& aMensagem,
                TVersaoManual aVersaoManual);
    ~TzebNFeRule() override;

    void execute() override;
    ZEB_REGRA(TzebNFeRule)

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

    // The fields and groups the rule reads (checked by the readers in the test builds). A
    // name that differs by layout is declared "name310|earlier name", as NomePorVersao reads.
    virtual TLeituras Leituras() const { return {}; }
    // A declared name as this rule's manual version reads it.
    std::string NomeDeclarado(std::string_view aDeclarado) const;

protected:
    // The document's field of that name (on its group's current record) and its text.
    TXmlFieldNFe& Campo(const std::string& aNome);
    std::string Valor(const std::string& aNome);
    TXmlDataSetNFe& Grupo(const std::string& aNome);
    // The text of a field of a group's current record, read through the group.
    std::string ValorNoGrupo(const std::string& aGrupo, const std::string& aCampo);
    // The field's text as an exact decimal (empty: 0).
    TDecimal Decimal(const std::string& aNome);
    // The value equals one of the list, ignoring case.
    static bool NaLista(const std::string& aValor, std::span<const std::string_view> aLista);
    // The layout 3.10 name under vm50a, the older name under any other manual version.
    const std::string& NomePorVersao(const std::string& aNome310,
                                     const std::string& aNomeAnterior) const;
    // Walks the group from its first record to its end while aVisita returns true;
    // false when a visit stopped the walk.
    bool PercorrerGrupo(const std::string& aGrupo, const std::function<bool()>& aVisita);
    // The field holds a number whose check digits are wrong; an empty field (and, when
    // asked, "NULL" in any case) is not judged. The text goes to the validator unchanged.
    bool CNPJInvalido(const std::string& aCampo, bool aPularNull = false);
    bool CPFInvalido(const std::string& aCampo, bool aPularNull = false);
    // The municipality code of the field fails its check digit (the empty code too).
    bool MunicipioInvalido(const std::string& aCampo);
    // The first two digits of the municipality code differ from the issuer's state code
    // (cUF_B02), or from the state code of the UF field given.
    bool MunicipioForaDaUF(const std::string& aCampoMunicipio);
    bool MunicipioForaDaUF(const std::string& aCampoMunicipio, const std::string& aCampoUF);
    // Raises EAbstractCallError naming the class: its check is not built yet.
    [[noreturn]] void RegraPendente() const;
    static TDateTime Agora() { return Now(); }
    TzebGovUtils& Utils() { return *FUtils; }

private:
    void VerificaDeclaracao(const std::string& aNome) const;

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
    ZEB_REGRA(TzebNFeTemplateItem)
    // True when the current item is valid.
    virtual bool ExpressaoDeValidacao() = 0;

protected:
    TXmlDataSetNFe* fDS = nullptr;  // the item product group "I"
};

}  // namespace zeb
