#pragma once
// The NF-e document: header and item groups, the entry workflow of a note (Incluir,
// IncluirItem, SalvarItem, Salvar, Cancelar), the access key, the rendering of the note's
// infNFe element through one virtual writer per part of the layout, and the batch text.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "datasets/zebXMLDataSetNFe.h"

namespace zeb {

namespace escrita {
struct TPorCodigo;
}

// A document field with the places where a positional text record stores it
// ("E=5,E02=3": group id "=" position).
class TzebNFeXMLField : public TXmlFieldNFe {
public:
    const std::string& Rec() const { return fRec; }
    void SetRec(const std::string& value) { fRec = value; }

private:
    std::string fRec;
};

class TzebNFeCustomDataSet : public TzebXMLDataSetNFe {
public:
    explicit TzebNFeCustomDataSet(void* aOwner = nullptr);
    ~TzebNFeCustomDataSet() override;

    // Writers of the parts of the note; an empty text leaves the part out.
    virtual std::string ConvPartA();
    virtual std::string ConvPartB();
    virtual std::string ConvPartC();
    virtual std::string ConvPartE();
    virtual std::string ConvPartD();
    virtual std::string ConvPartF();
    virtual std::string ConvPartG();
    virtual std::string ConvPartItens();
    virtual std::string ConvPartJ();
    virtual std::string ConvPartK();
    virtual std::string ConvPartL();
    virtual std::string ConvPartL1();
    virtual std::string ConvPartL2();
    virtual std::string ConvPartN();
    virtual std::string ConvPartO();
    virtual std::string ConvPartP();
    virtual std::string ConvPartQ();
    virtual std::string ConvPartR();
    virtual std::string ConvPartS();
    virtual std::string ConvPartT();
    virtual std::string ConvPartU();
    virtual std::string ConvPartV();
    virtual std::string ConvPartV01();
    virtual std::string ConvPartI();
    virtual std::string ConvPartW();
    virtual std::string ConvPartX();
    virtual std::string ConvPartY();
    virtual std::string ConvPartZ();
    virtual std::string ConvPartRef();
    virtual std::string ICMSComb(TXmlDataSetNFe& aDataSet);
    virtual std::string ConvDI();
    virtual std::string ConvADI();
    virtual std::string ConvCompra();
    virtual std::string ConvExporta();
    virtual std::string ConvProcRef();
    virtual std::string ConvObsCont();
    virtual std::string ConvObsFisco();
    virtual std::string ConvAutXML();
    virtual std::string ConvDetExport();
    virtual void AddDataSetsListaItemNFe();
    virtual void AddDataSetsListaNFE();
    // The infNFe element of the current note.
    virtual std::string ConverterAuto();

    std::unique_ptr<TXmlFieldNFe> CreateXmlField(TXmlDataSetNFe& aGroup) override;
    void GetAtributosComplementares(const TDicNode& aElemento, TXmlFieldNFe& aField) override;
    void CreateListDataSets() override;
    // As the generic rendering, with the value unchanged (accents kept).
    std::string ConvertFieldParaXML(TXmlFieldNFe& aField) override;
    using TzebXMLDataSetNFe::ConvertFieldParaXML;
    void Incluir() override;

    void IncluirItem();
    void SalvarItem();
    void Salvar();
    void Cancelar();
    void IncluirCobranca() { IncluirPart("DUP"); }
    void SalvarCobranca() { SalvarPart("DUP"); }
    // EzebNfeDataSetConfigException when no dictionary is set.
    void CheckParams();

    // One entry per saved note: its infNFe element.
    TStringList& LoteNFe() { return *fLoteNFe; }
    void SetLoteNFe(std::unique_ptr<TStringList> value);
    TDataSetState GetState() const override { return fState; }
    TDataSetState State() const { return fState; }
    TDataSetState StateItem() const { return fStateItem; }
    const std::vector<TXmlDataSetNFe*>& PartsNFe() const { return fPartsNFe; }
    const std::vector<TXmlDataSetNFe*>& PartsNFeItem() const { return fPartsNFeItem; }
    // The first field, in list order, whose Rec lists the key "group=position" (compared
    // without regard to case); nullptr when none. Served from an index of the dictionary.
    TzebNFeXMLField* CampoPorRec(const std::string& aChave);
    void SetListDataSets(TListDataSets value) override;

protected:
    // Fills Id_A03 (and cNF_B03, cDV_B23) of the current note; the base layout has no
    // emission type and a 9-digit numeric code.
    virtual void CalcularChaveAcesso();
    // Id_A03 := "NFe" + the key and A posted; cNF_B03 zero-filled to the width, cDV_B23 :=
    // the check digit, and B posted.
    void GravarChave(const std::string& aChave, int aLarguraCNF);
    // The text of a field found with Campo.
    std::string Valor(const std::string& aNome) { return Campo(aNome).AsString(); }
    // Appends the groups of the names, in order, to the list.
    void AdicionarGrupos(std::vector<TXmlDataSetNFe*>& aLista,
                         const std::vector<std::string>& aNomes);

    // Pieces that the writers of the schema versions share.
    // The template that the value of the group's code field selects ("" for none).
    std::string ModeloDoCodigo(const std::vector<escrita::TPorCodigo>& aTabela,
                               const std::string& aGrupo, const std::string& aCampoCodigo);
    // "<total><ICMSTot>" with the template, the ISSQN totals of the fields (each found with
    // Campo), the withheld taxes and "</total>".
    std::string Totais(const std::string& aICMSTot, const std::vector<std::string>& aISSQN);
    std::string TotaisISSQNeRetencoes(const std::vector<std::string>& aISSQN);
    static const std::string kICMSTotBase;
    static const std::vector<std::string> kISSQNTotBase;
    // Every record of "H": "<det nItem>", prod, "<imposto>", the taxes, "</imposto>", what
    // follows the taxes, the item's additional information and "</det>".
    std::string Itens(const std::function<std::string()>& aImpostos,
                      const std::function<std::string()>& aDepoisDoImposto = {},
                      const std::function<std::string()>& aDepoisDaInformacao = {});
    // The fields, each found by name in whichever group holds it (Campo).
    std::string CamposPorNome(const std::vector<std::string>& aNomes);
    // "<dest>" + identification + "<enderDest>" + address + "</enderDest>" + tail + "</dest>",
    // of the fields of group E; the tail's fields are given.
    std::string Destinatario(const std::vector<std::string>& aCauda);
    // "<transp>" up to the trailers; the volumes with their seals.
    std::string Transportador();
    std::string Volumes();
    // "infAdic" with the texts, the contributor and tax notes and the processes.
    std::string InformacoesAdicionais();
    // Every record of "NRef" whose reference text is not empty, wrapped in "NFref".
    std::string ReferenciasPorRegistro(const std::function<std::string(TXmlDataSetNFe&)>& aReferencia);
    // The note of the current record: "<tag " + field attribute + ">" + text + "</tag>", or "".
    std::string Observacao(TXmlDataSetNFe& aGrupo, const std::string& aTag,
                           const std::string& aCampo, const std::string& aTexto);
    std::string Observacoes(const std::string& aGrupo, const std::string& aTag,
                            const std::string& aCampo, const std::string& aTexto);

    TXmlDataSetNFe *fA = nullptr, *fB = nullptr, *fC = nullptr, *fD = nullptr, *fE = nullptr,
                   *fF = nullptr, *fG = nullptr, *fH = nullptr, *fI = nullptr, *fJ = nullptr,
                   *fK = nullptr, *fL = nullptr, *fM = nullptr, *fN = nullptr;
    TXmlDataSetNFe* fNA = nullptr;  // never set: the writers find group NA themselves
    TXmlDataSetNFe *fO = nullptr, *fP = nullptr, *fQ = nullptr, *fR = nullptr, *fS = nullptr,
                   *fT = nullptr, *fU = nullptr, *fV = nullptr, *fX = nullptr, *fW = nullptr,
                   *fY = nullptr, *fZ = nullptr;
    std::vector<TXmlDataSetNFe*> fPartsNFeItem;
    std::vector<TXmlDataSetNFe*> fPartsNFe;

private:
    void MapeaDataSetsParaPropriedades();

    std::unique_ptr<TStringList> fLoteNFe;
    // Upper-cased Rec keys to their fields; built on first use after the groups were built.
    std::unordered_map<std::string, TzebNFeXMLField*> fCamposPorRec;
    bool fCamposPorRecProntos = false;
    TDataSetState fStateItem = dsInactive;
    TDataSetState fState = dsInactive;
};

}  // namespace zeb
