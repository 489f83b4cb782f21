#pragma once
// The document classes of the schema versions, one per value of TVersaoEsquema. Each
// derives from the version its layout continues and overrides only what changed.
#include <memory>
#include <string>
#include <vector>

#include "core/zebNFeType.h"
#include "datasets/zebNFeCustomDataSet.h"

namespace zeb {


class TzebDS_pl005a : public TzebNFeCustomDataSet {
public:
    using TzebNFeCustomDataSet::TzebNFeCustomDataSet;
};

class TzebDS_pl005b : public TzebDS_pl005a {
public:
    using TzebDS_pl005a::TzebDS_pl005a;
};

class TzebDS_pl005c : public TzebDS_pl005b {
public:
    using TzebDS_pl005b::TzebDS_pl005b;

    std::string ConvPartN() override;
    std::string ICMSComb(TXmlDataSetNFe& aDataSet) override;
};

class TzebDS_pl005d : public TzebDS_pl005c {
public:
    using TzebDS_pl005c::TzebDS_pl005c;
};

class TzebDS_pl005f : public TzebDS_pl005d {
public:
    using TzebDS_pl005d::TzebDS_pl005d;

    std::string ConvPartQ() override;
    std::string ConvPartS() override;
};

class TzebDS_pl006e : public TzebDS_pl005d {
public:
    using TzebDS_pl005d::TzebDS_pl005d;

    void CreateListDataSets() override;
    std::string ConvPartB() override;
    std::string ConvPartC() override;
    std::string ConvPartE() override;
    std::string ConvPartItens() override;
    std::string ConvPartL1() override;
    std::string ConvPartN() override;
    std::string ConvPartO() override;
    std::string ConvPartI() override;
    std::string ConvPartX() override;
    std::string ConvPartZ() override;
    std::string ConvPartRef() override;
    // The sugar-cane supply group "cana".
    std::string ConvPartZCCana();

protected:
    // The key carries the emission type; cNF_B03 is filled to 8 digits.
    void CalcularChaveAcesso() override;
    void PreencherChave(const std::string& aCampoData, const std::string& aCNPJ);
    // IPI: the head's fields, then the taxed or untaxed part chosen by CST_O09.
    std::string IPI(const std::vector<std::string>& aCabeca);
    // ICMS by CST (the table), the shared-operation group, then by CSOSN.
    std::string ICMSPorCSTouCSOSN(const std::vector<escrita::TPorCodigo>& aTabelaCST);
    // The fuel group: the fields, then CIDE, then the rest.
    std::string Combustivel(const std::vector<std::string>& aCampos,
                            const std::vector<std::string>& aCIDE, const std::string& aResto);
    // prod: the fields, the imports, the order fields, the specific products.
    std::string Produto(const std::vector<std::string>& aPedido);
    // The taxes of the item from ICMS to COFINSST.
    std::string ImpostosDoItem();
    struct TCamposReferencia {
        std::string NFe;
        std::vector<std::string> NF, NFP;
        std::string CTe;
        std::vector<std::string> ECF;
        std::string NFeSig = {};  // a note referenced by its signature digest; "" = none
    };
    std::string Referencias(const TCamposReferencia& aCampos);
};

class TzebDS_pl006f : public TzebDS_pl006e {
public:
    using TzebDS_pl006e::TzebDS_pl006e;
};

class TzebDS_pl006g : public TzebDS_pl006f {
public:
    using TzebDS_pl006f::TzebDS_pl006f;

    std::string ConvPartQ() override;
    std::string ConvPartS() override;
};

class TzebDS_pl006i : public TzebDS_pl006g {
public:
    using TzebDS_pl006g::TzebDS_pl006g;
};

class TzebDS_pl006j : public TzebDS_pl006i {
public:
    using TzebDS_pl006i::TzebDS_pl006i;
};

class TzebDS_pl006m : public TzebDS_pl006j {
public:
    using TzebDS_pl006j::TzebDS_pl006j;
};

class TzebDS_pl006n : public TzebDS_pl006m {
public:
    using TzebDS_pl006m::TzebDS_pl006m;
};

class TzebDS_pl006p : public TzebDS_pl006n {
public:
    using TzebDS_pl006n::TzebDS_pl006n;
};

class TzebDS_pl006q : public TzebDS_pl006p {
public:
    using TzebDS_pl006p::TzebDS_pl006p;
};

class TzebDS_pl006r : public TzebDS_pl006q {
public:
    using TzebDS_pl006q::TzebDS_pl006q;

    std::string ConvPartItens() override;
    std::string ConvPartW() override;
    // The approximate total of taxes of the item.
    std::string ConvPartM();
};

class TzebDS_pl006s : public TzebDS_pl006r {
public:
    using TzebDS_pl006r::TzebDS_pl006r;

    std::string ConvPartI() override;
};

class TzebDS_pl006t : public TzebDS_pl006s {
public:
    using TzebDS_pl006s::TzebDS_pl006s;
};

class TzebDS_pl006u : public TzebDS_pl006t {
public:
    using TzebDS_pl006t::TzebDS_pl006t;
};

class TzebDS_pl006v : public TzebDS_pl006u {
public:
    using TzebDS_pl006u::TzebDS_pl006u;
};

class TzebDS_pl008a : public TzebDS_pl006s {
public:
    using TzebDS_pl006s::TzebDS_pl006s;

    void AddDataSetsListaNFE() override;
    void AddDataSetsListaItemNFe() override;
    std::string ConverterAuto() override;
    std::string ConvPartB() override;
    std::string ConvPartE() override;
    std::string ConvPartF() override;
    std::string ConvPartG() override;
    std::string ConvPartI() override;
    std::string ConvPartItens() override;
    std::string ConvPartL1() override;
    std::string ConvPartL2() override;
    std::string ConvPartN() override;
    std::string ConvPartQ() override;
    std::string ConvPartS() override;
    std::string ConvPartRef() override;
    std::string ConvPartW() override;
    std::string ConvExporta() override;
    // The returned-goods tax group "impostoDevol".
    virtual std::string ConvPartUB();
    // The NVE codes of the item.
    std::string ConvPartNVE();

protected:
    void CalcularChaveAcesso() override;
    // prod of layout 3.10, with CEST_I05c in front of EXTIPI_I06 when asked.
    std::string Produto310(bool aCEST);
    // prod: the first fields (up to NCM), the NVE codes, the fields up to indTot, the imports
    // and exports, the order fields, what follows them, the specific products.
    std::string Produto(const std::vector<std::string>& aInicio, const std::vector<std::string>& aMeio,
                        const std::function<std::string()>& aDepoisDoPedido);
    // The taxes of the item in layout 3.10 order; the items with them.
    std::string ImpostosDoItem310();
    std::string Itens310(const std::function<std::string()>& aImpostos,
                         const std::function<std::string()>& aDepoisDaInformacao = {});
    // The ISSQN totals and the reference fields of layout 3.10.
    static const std::vector<std::string> kISSQNTot310;
    static const TCamposReferencia kReferencias310;
};

class TzebDS_pl008b : public TzebDS_pl008a {
public:
    using TzebDS_pl008a::TzebDS_pl008a;
};

class TzebDS_pl008c : public TzebDS_pl008b {
public:
    using TzebDS_pl008b::TzebDS_pl008b;
};

class TzebDS_pl008d : public TzebDS_pl008c {
public:
    using TzebDS_pl008c::TzebDS_pl008c;
};

class TzebDS_pl008e : public TzebDS_pl008d {
public:
    using TzebDS_pl008d::TzebDS_pl008d;
};

class TzebDS_pl008f : public TzebDS_pl008e {
public:
    using TzebDS_pl008e::TzebDS_pl008e;
};

class TzebDS_pl008g : public TzebDS_pl008f {
public:
    using TzebDS_pl008f::TzebDS_pl008f;

    void AddDataSetsListaItemNFe() override;
    std::string ConvPartI() override;
    std::string ConvPartItens() override;
    std::string ConvPartL1() override;
    std::string ConvPartW() override;
    // The interstate ICMS of a sale to a final consumer, "ICMSUFDest".
    virtual std::string convPartNA();

protected:
    // The pump meter reading of a fuel, "encerrante".
    std::string Encerrante();
};

class TzebDS_pl008h : public TzebDS_pl008g {
public:
    using TzebDS_pl008g::TzebDS_pl008g;
};

class TzebDS_pl008i : public TzebDS_pl008h {
public:
    using TzebDS_pl008h::TzebDS_pl008h;
};

class TzebDS_pl008i1 : public TzebDS_pl008i {
public:
    using TzebDS_pl008i::TzebDS_pl008i;
};

class TzebDS_pl008i2 : public TzebDS_pl008i1 {
public:
    using TzebDS_pl008i1::TzebDS_pl008i1;
};

// Layout 4.00: payment, intermediary, technical responsible, batch traceability, FCP.
class TzebDS_pl009 : public TzebDS_pl008i2 {
public:
    using TzebDS_pl008i2::TzebDS_pl008i2;

    void AddDataSetsListaNFE() override;
    void AddDataSetsListaItemNFe() override;
    std::string ConverterAuto() override;
    std::string ConvPartB() override;
    std::string ConvPartF() override;
    std::string ConvPartG() override;
    std::string ConvPartI() override;
    std::string ConvPartL1() override;
    std::string ConvPartN() override;
    std::string convPartNA() override;
    std::string ConvPartO() override;
    std::string ConvPartW() override;
    virtual std::string ConvPartI80();
    // The medicine of the item's current K record only.
    std::string ConvPartK() override;
    virtual std::string ConvPartYA01();
    virtual std::string ConvPartYA();
    virtual std::string ConvPartYB();
    virtual std::string ConvPartZD();

protected:
    // The key names the issuer by the CNPJ of group D, else its CPF, else its CNPJ.
    void CalcularChaveAcesso() override;
    // The first fields of prod (up to NCM) and the run from CEST to indTot.
    virtual std::vector<std::string> CamposProdInicio() const;
    virtual std::vector<std::string> CamposProdMeio() const;
    // The fields of the fuel group before CIDE.
    static const std::vector<std::string> kCamposComb;
};

// Bar codes, PIS-ST and COFINS-ST with their sum flags, FCP deferral, relieved ICMS-ST.
class TzebDS_pl009g : public TzebDS_pl009 {
public:
    using TzebDS_pl009::TzebDS_pl009;

    std::string ConvPartN() override;
    std::string ConvPartR() override;
    std::string ConvPartT() override;

protected:
    std::vector<std::string> CamposProdInicio() const override;
    std::vector<std::string> CamposProdMeio() const override;
};

// Item observations.
class TzebDS_pl009i : public TzebDS_pl009g {
public:
    using TzebDS_pl009g::TzebDS_pl009g;

    void AddDataSetsListaItemNFe() override;
    std::string ConvPartItens() override;
    std::string ConvPartN() override;
};

// Reference by the signature digest of a note.
class TzebDS_pl009j : public TzebDS_pl009i {
public:
    using TzebDS_pl009i::TzebDS_pl009i;

    std::string ConvPartRef() override;
};

// Monophasic fuel ICMS, fuel origins, totals read from group W.
class TzebDS_pl009k : public TzebDS_pl009j {
public:
    using TzebDS_pl009j::TzebDS_pl009j;

    void AddDataSetsListaItemNFe() override;
    std::string ConvPartL1() override;
    std::string ConvPartN() override;
    std::string ConvPartW() override;
    virtual std::string ConvPartLA18();
};


// A new document object of the class of the schema version.
std::unique_ptr<TzebNFeCustomDataSet> CriarDocumentoDaVersao(TVersaoEsquema aVersao);
// The class name of the schema version ("TzebDS_pl009k").
std::string ClasseDaVersao(TVersaoEsquema aVersao);

}  // namespace zeb
