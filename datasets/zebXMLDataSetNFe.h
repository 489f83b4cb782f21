#pragma once
// The dictionary-driven document model: a document object reads an XML dictionary that
// lists the groups of a layout, the fields of each group and the master-detail links, and
// builds one in-memory group dataset per group with one text field per dictionary field.
//
// Values are UTF-8 and sizes count characters. A field that allows it is cleaned and
// escaped when assigned; every value is escaped again (idempotently) when rendered, so no
// field can carry markup into a document.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/zebNFeType.h"
#include "platform/recordset/zebDBClient.h"
#include "platform/runtime/zebClasses.h"

namespace zeb {

class TzebGovUtils;
class TzebXMLDataSetNFe;

// One element of the dictionary: its name, its attributes (absent ones are not listed)
// and its element children, in document order.
struct TDicNode {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<TDicNode> Children;

    bool HasAttribute(const std::string& name) const;
    std::string Attribute(const std::string& name) const;  // "" when absent
};

// A field of one dictionary entry.
class TXmlFieldNFe : public TStringField {
public:
    TXmlFieldNFe();
    ~TXmlFieldNFe() override;

    virtual std::string GetDica() const { return fDica; }
    virtual bool GetGeraTagVazia() const { return FGeraTagVazia; }
    virtual std::string GetTagXML() const { return FTagXML; }
    virtual std::string GetTpNode() const { return FTpNode; }
    virtual bool GetPermiteEscapar() const { return FPermiteEscapar; }
    virtual void SetTpNode(const std::string& value) { FTpNode = value; }
    virtual void SetTagXml(const std::string& value) { FTagXML = value; }
    virtual void SetGeraTagVazia(bool value) { FGeraTagVazia = value; }
    virtual void SetDica(const std::string& value) { fDica = value; }
    virtual void SetPermiteEscapar(bool value) { FPermiteEscapar = value; }
    // The allowed values, one per line.
    virtual std::string GetEnumText() const;
    // Items split at commas and blanks; double quotes group an item.
    virtual void SetEnum(const std::string& value);
    // Raises EzebDataSetException when the value is not empty and not allowed.
    virtual void ValidarConteudo();

    const TStringList& Enum() const { return fEnum; }
    const std::string& DiretorioLogErro() const { return FDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& value) { FDiretorioLogErro = value; }
    int TamanhoMapeadoDataSet() const { return FTamanhoMapeadoDataSet; }
    void SetTamanhoMapeadoDataSet(int value) { FTamanhoMapeadoDataSet = value; }

    // The assignment handler (OnChange): cleans, escapes and cuts the value just stored.
    void SetValueOnChange(TField& Sender);

    // A field that escapes keeps the assigned text whole until its handler has cut it.
    std::string StoredForm(const std::string& value) const override;

protected:
    // Refuses an "&" after position 55 of the recipient's name, keeping the earlier value.
    void Validate(const std::string& value) override;

private:
    TStringList fEnum;
    std::string FTpNode;
    std::string FTagXML;
    bool FGeraTagVazia = false;
    std::string fDica;
    std::string FDiretorioLogErro;
    int FTamanhoMapeadoDataSet = 0;
    bool FPermiteEscapar = false;
    bool FEscapouValor = false;
};

// One group of the document.
class TXmlDataSetNFe : public TClientDataSet {
public:
    TXmlDataSetNFe();
    ~TXmlDataSetNFe() override;

    virtual TDataSource* GetDataSource() const { return FDataSource.get(); }
    virtual std::string GetTagXML() const { return FTagXML; }
    virtual std::string GetXMLKeyField() const { return FXMLKeyField; }
    virtual std::string GetXMLMasterField() const { return FXMLMasterField; }
    virtual std::string GetXmlMasterSource() const { return FXmlMasterSource; }
    virtual void SetTagXML(const std::string& value) { FTagXML = value; }
    virtual void SetXMLMasterField(const std::string& value) { FXMLMasterField = value; }
    virtual void SetXmlMasterSource(const std::string& value) { FXmlMasterSource = value; }
    virtual void SetXMLKeyField(const std::string& value) { FXMLKeyField = value; }

    // The field of that name as a document field; nullptr when missing.
    TXmlFieldNFe* FindXmlField(const std::string& name) const;

private:
    std::string FTagXML;
    std::string FXMLMasterField;
    std::string FXmlMasterSource;
    std::unique_ptr<TDataSource> FDataSource;
    std::string FXMLKeyField;
};

using TListDataSets = std::vector<std::unique_ptr<TXmlDataSetNFe>>;

// The document object: the groups of its dictionary and the operations on them.
class TzebXMLDataSetNFe {
public:
    explicit TzebXMLDataSetNFe(void* aOwner = nullptr);
    virtual ~TzebXMLDataSetNFe();
    TzebXMLDataSetNFe(const TzebXMLDataSetNFe&) = delete;
    TzebXMLDataSetNFe& operator=(const TzebXMLDataSetNFe&) = delete;

    virtual std::unique_ptr<TXmlFieldNFe> CreateXmlField(TXmlDataSetNFe& aGroup);
    // Reads "tpnode", "enum", "dica" and "display" of a field element.
    virtual void GetAtributosComplementares(const TDicNode& aElemento, TXmlFieldNFe& aField);
    virtual TDataSetState GetState() const { return fState; }
    virtual void SetState(TDataSetState value) { fState = value; }
    virtual bool GetActiveMasterSource() const { return fActiveMasterSource; }
    virtual TListDataSets& GetListDataSets() { return fListDataSets; }
    virtual std::string GetXMLDicionario() const { return fXMLDicionario; }
    virtual void SetListDataSets(TListDataSets value) { fListDataSets = std::move(value); }
    // Stores the path, frees the groups and builds them from the file.
    virtual void SetXMLDicionario(const std::string& value);
    virtual void SetActiveMasterSource(bool value);
    virtual bool GetUsarDatasetExportacao() const { return fUsarDatasetExportacao; }
    virtual TDicNode LoadDicXML();
    // Record handlers of every group.
    virtual void AntesDeSalvar(TDataSet& DataSet);
    virtual void AntesDeIncluir(TDataSet& DataSet);
    virtual void DepoisDeIncluir(TDataSet& DataSet);
    virtual void CreateListDataSets();
    virtual void ClearDataSets();
    // Renders a template of literal markup and "@g(field)" / "@g(*)" directives.
    virtual std::string ParserConverter(const std::string& aTemplate);
    // The current record of the group, wrapped in its TagXML when that is set.
    virtual std::string ConvertDataSetParaXML(TXmlDataSetNFe& aDataSet);
    virtual std::string ConvertFieldParaXML(TXmlFieldNFe& aField);
    virtual std::string ConvertFieldParaXML(TXmlDataSetNFe& aDataSet, const std::string& aFieldName);
    virtual std::string ConvertFieldsParaXML(TXmlDataSetNFe& aDataSet,
                                             const std::vector<std::string>& aFields);
    virtual bool PossuiDadosCampo(TXmlDataSetNFe& aDataSet);
    virtual int GetHandle(TXmlDataSetNFe& aDataSet, bool aIncrement);
    virtual void VerificaCampoVerProc();
    // The group of that name (upper-cased); EzebDataSetException when missing.
    virtual TXmlDataSetNFe& FindDataSet(const std::string& aName);
    virtual void IncluirPart(const std::string& aPartXml);
    virtual void SalvarPart(const std::string& aPartXml);
    virtual void Incluir();
    // The first field, in group order, whose component name is group name + aNome.
    virtual TXmlFieldNFe& Campo(const std::string& aNome);

    TListDataSets& ListDataSets() { return GetListDataSets(); }
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& value) { fDiretorioLogErro = value; }
    TVersaoManual VersaoManual() const { return fVersaoManual; }
    void SetVersaoManual(TVersaoManual value) { fVersaoManual = value; }
    bool UsarDatasetExportacao() const { return GetUsarDatasetExportacao(); }
    void SetUsarDatasetExportacao(bool value) { fUsarDatasetExportacao = value; }
    // The group of that name, or nullptr.
    TXmlDataSetNFe* FindDataSetOrNull(const std::string& aName) const;

protected:
    // The server's utility object, created on first use.
    TzebGovUtils& Utils();
    // A "NULL" value, an invisible field and an empty one without GeraTagVazia give nothing.
    static bool CampoOmitido(const TXmlFieldNFe& aField);
    // Renders one value in element or attribute form, escaped once.
    std::string RenderField(TXmlFieldNFe& aField, const std::string& aValue);

private:
    void BuildGroup(const TDicNode& aGroupNode, std::string& aNome, int& aTamanho);
    void InstallHandlers(TXmlDataSetNFe& aGroup);
    std::string RenderDirective(const std::string& aDirective);

    // Campo's index: the first field of each name in group order, valid while the groups
    // and their field counts are those it was built from.
    struct TIndiceCampos {
        std::vector<const TXmlDataSetNFe*> Grupos;
        std::vector<int> Campos;
        std::unordered_map<std::string, std::pair<TXmlDataSetNFe*, int>> PorNome;  // upper case
    };
    bool IndiceValido() const;
    void ConstruirIndice();
    TXmlFieldNFe* CampoPeloIndice(const std::string& aNome);

    TIndiceCampos fIndice;
    TStringList fHandles;
    TListDataSets fListDataSets;
    std::string fXMLDicionario;
    bool fActiveMasterSource = false;
    TDataSetState fState = dsInactive;
    std::string fDiretorioLogErro;
    TVersaoManual fVersaoManual = vm60;
    bool fUsarDatasetExportacao = false;
    std::unique_ptr<TzebGovUtils> FUtils;
};

// Escaping and cutting shared by the assignment and the rendering of values.
namespace dsvalues {
// The value is exactly one CDATA section ("<![CDATA[" ... "]]>", no "]]>" inside).
bool IsCDataSection(const std::string& aValue);
// At most aCount characters, never inside a multi-byte character nor an entity.
std::string CutEscaped(const std::string& aValue, int aCount);
// The characters of an escaped value as a reader of the markup sees them: an entity or a
// character reference counts as one, a CDATA section by its content.
int TextLength(const std::string& aEscaped);
// The value escaped for markup; an infAdProd_V01 CDATA section is kept as it is.
std::string EscapeForField(const std::string& aFieldName, const std::string& aValue);
}  // namespace dsvalues

}  // namespace zeb
