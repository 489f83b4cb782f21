#pragma once
// The print data of the DANFE: one main row per note ("Dados") and its detail datasets,
// each with a data source, linked master to detail, filled from the text of one or more
// notes; one class per manual version refines single fillers.
//
// Dataset and field names travel to the report engine and are fixed. Every value is text:
// amounts in the Brazilian form, dates as DD/MM/YYYY. The string fields keep their values
// whole; their sizes are metadata for the engine.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeType.h"
#include "core/zebProperty.h"
#include "platform/nucleo/zebDataSet2.h"
#include "platform/runtime/zebClasses.h"

namespace zeb {

class TzebNFeXmlUtils;

namespace zebNFeDanfe {
// The print data's own report failure (entry checks, the offline barcode); a type apart
// from the main component's EzebNFeReportException.
class EzebNFeReportException : public EzebNFeException {
    ZEB_NFE_EXCEPTION_BODY(EzebNFeReportException, EzebNFeException)
};
}  // namespace zebNFeDanfe

class TzebNFeDanfeDados {
public:
    // The base shapes its datasets for vm202a; the version classes hand their own down.
    TzebNFeDanfeDados();
    virtual ~TzebNFeDanfeDados();
    TzebNFeDanfeDados(const TzebNFeDanfeDados&) = delete;
    TzebNFeDanfeDados& operator=(const TzebNFeDanfeDados&) = delete;

    // Data sources (nullptr for a dataset the version does not have).
    TDataSource* DataSource() const { return fDataSource.get(); }
    TDataSource* DataSourceItens() const { return fDataSourceItens.get(); }
    TDataSource* DataSourceVolume() const { return fDataSourceVolume.get(); }
    TDataSource* DataSourceRefNFe() const { return fDataSourceRefNFe.get(); }
    TDataSource* DataSourceRefNF1A() const { return fDataSourceRefNF1A.get(); }
    TDataSource* DataSourceRefProdutor() const { return fDataSourceRefProdutor.get(); }
    TDataSource* DataSourceRefCupomFiscal() const { return fDataSourceRefCupomFiscal.get(); }
    TDataSource* DataSourceRefCTe() const { return fDataSourceRefCTe.get(); }
    TDataSource* DataSourceCobranca() const { return fDataSourceCobranca.get(); }
    TDataSource* DataSourceFatura() const { return fDataSourceFatura.get(); }
    TDataSource* DataSourceMed() const { return fDataSourceMed.get(); }
    TDataSource* DataSourceRastro() const { return fDataSourceRastro.get(); }
    TDataSource* DataSourceVeic() const { return fDataSourceVeic.get(); }
    TDataSource* DataSourcePagamento() const { return fDataSourcePagamento.get(); }
    TDataSource* DataSourceDeclaracoesImportacao() const { return fDataSourceDeclaracoesImportacao.get(); }
    TDataSource* DataSourceLocalRetirada() const { return fDataSourceLocalRetirada.get(); }
    TDataSource* DataSourceLocalEntrega() const { return fDataSourceLocalEntrega.get(); }
    TDataSource* DataSourceObsCont() const { return fDataSourceObsCont.get(); }
    // The datasets of the version, in the order they were created.
    std::vector<TzebDataSet*> DataSets() const;

    const std::string& Xml() const { return fXml; }
    void SetXml(const std::string& aXml) { fXml = aXml; }
    TVersaoManual GetVersao() const { return fVersaoManual; }
    void SetVersao(TVersaoManual aVersao) { fVersaoManual = aVersao; }
    int InfCplMaxCol() const { return fInfCplMaxCol; }
    void SetInfCplMaxCol(int v) { fInfCplMaxCol = v; }
    int InfCplMaxRow() const { return fInfCplMaxRow; }
    void SetInfCplMaxRow(int v) { fInfCplMaxRow = v; }

    ZEB_PROPERTY(std::string, FraseContingencia, "")
    ZEB_PROPERTY(std::string, FraseHomologacao, "")
    ZEB_PROPERTY(std::string, ProtocoloDPEC, "")
    ZEB_PROPERTY(std::string, DataHoraDPEC, "")
    ZEB_PROPERTY(std::string, ProtocoloEPEC, "")
    ZEB_PROPERTY(std::string, DataHoraEPEC, "")
    ZEB_PROPERTY(std::string, LineDelimiter, "")
    ZEB_PROPERTY(bool, ValidarRegrasNegocio, true)
    ZEB_PROPERTY(bool, ImprimirVolume, false)
    ZEB_PROPERTY(bool, ImprimirDuplicata, false)
    ZEB_PROPERTY(bool, ImprimirTarjaCancelada, false)
    ZEB_PROPERTY(bool, MensagemPartilhaAutomatica, false)
    ZEB_PROPERTY(bool, MensagemFCP, false)
    ZEB_PROPERTY(bool, ImprimirUnidadeTributada, false)
    ZEB_PROPERTY(std::string, DiretorioLogErro, "")
    ZEB_PROPERTY(bool, ImprimirObsCont, false)
    ZEB_PROPERTY(TImprimirFrenteVersoKind, ImprimirFrenteVerso, fvDesabilitado)
    ZEB_PROPERTY(bool, ImprimirLocalRetiradaEntrega, false)
    ZEB_PROPERTY(bool, InfCplQuebrarLinhaAut, false)
    ZEB_PROPERTY(std::string, ConfigTextoRodapeEsq, "")
    ZEB_PROPERTY(std::string, ConfigTextoRodapeDir, "")
    ZEB_PROPERTY(bool, ImprimirTarjaDenegada, false)
    ZEB_PROPERTY(bool, MensagemIcmsDesonerado, false)
    ZEB_PROPERTY(std::string, EmailEmitente, "")
    ZEB_PROPERTY(bool, ImprimirVlrTotalDanfeSimplificado, false)

public:
    // UF=code lines of the 27 states and "EX=99".
    void LoadUFs();
    // The code of a UF; "" for a text that is not in the list.
    std::string GetUFCode(const std::string& aUF) const;
    // Empties every dataset of the version (they stay open).
    void LimparDataSets();
    // Creates the fields of every dataset and opens it empty.
    void DatasetCreateFields();
    // The server's objects, created on first use and owned.
    TzebVelkor& GetGov();
    TzebGovUtils& GetGovUtils();

    // Fills every dataset from Xml.
    void PopulaDataSet();

    // Refined per version.
    virtual void GetDadosItem(const std::string& aXmlItem, const std::string& aItem);
    virtual void GetDadosChaveNF();
    virtual void GetDadosTransp();
    virtual void GetDadosMed_NLotes(const std::string& aProd);
    virtual void GetDadosMed_1Lote(const std::string& aXmlItem);
    virtual void GetDadosIdNF();
    // Abstract here (EAbstractCallError): each version class defines them.
    virtual void ValidarXmlEntrada();
    virtual int GetTpEmis();
    // Number of infNFe elements in Xml.
    virtual int GetNumNotas();

    // Value helpers of the fillers.
    // The group "<tag>value</tag>" of the source text with entities restored; with
    // aReplaceDelimiter every LineDelimiter becomes a carriage return.
    std::string GetValueTagTratado(const std::string& aTag, const std::string& aXml,
                                   bool aReplaceDelimiter);
    // "1234.5" -> "1.234,5": decimal comma, thousands grouped where there are decimals.
    static std::string VirgulaDecimal(const std::string& aValor);
    // Removes the CDATA markers.
    static void TratarCDATA(std::string& aTexto);

    // The additional information split into the first-page box of aLinhas lines of aColunas
    // characters and its continuation (line mode, or word wrap with InfCplQuebrarLinhaAut);
    // a box of no lines or columns takes the default size.
    void SeparaObservacoes(const std::string& aTexto, std::string& aPrimeira, std::string& aResto,
                           int aLinhas, int aColunas);
    std::array<std::string, 2> RetornarInfCplQuebraLinhaAutomatica(int aColunas, int aLinhas,
                                                                   const std::string& aTexto);

protected:
    explicit TzebNFeDanfeDados(TVersaoManual aVersao);

    // Main-row fillers.
    void GetDadosEmitente();
    void GetDadosDestinatario();
    void GetDadosEntrega();
    void GetDadosCalcImposto();
    void GetDadosTotalISSQN();
    void GetDadosRetTrib();
    void GetDadosTroco();
    void GetDadosVeicTransp();
    void GetDadosVolumeTransp();
    void GetDadosVolumeTranspData();
    void GetDadosCarimbos();

    // Item rows.
    void GetDadosItens(const std::string& aInfNFe);
    void CampoItem(const char* aCampo, const std::string& aValor);  // only where the field exists
    void GetDadosVeiculoNovo(const std::string& aXmlItem);
    std::string ObservacaoDoItem(const std::string& aXmlItem, const std::string& aIcms);
    void GetDadosImpostosItem(const std::string& aXmlItem, const std::string& aIcms);
    void SomarTotaisItem();

    // Additional information.
    void GetDadosAdicionais();
    std::string ObservacoesDoContribuinte();
    std::string ListaDeDuplicatas();
    std::string ListaDeVolumes();
    std::string TotaisFCP();
    std::string IcmsDesonerado();
    std::string TextoMonofasico();

    // Rows hanging on the posted main row.
    void GetDadosReferencias(const std::string& aInfNFe);
    void GetDadosNFeReferenciada(const std::string& aNFref);
    void GetDadosNF1_1AReferenciada(const std::string& aNFref);
    void GetDadosProdutorReferenciada(const std::string& aNFref);
    void GetDadosCupomFiscal(const std::string& aNFref);
    void GetDadosCTeReferenciada(const std::string& aNFref);
    void GetDadosDuplicata();
    void GetDadosFatura();
    void GetDadosPagamento();
    void GetDadosLocalRetirada();
    void GetDadosLocalEntrega();
    void GetDadosLocal(TzebDataSet& aDataSet, const std::string& aGrupo);
    // Each complete group between aAbre and aFecha inside the collection group of the note
    // text, with the byte position of its end.
    void GrupoDaCobranca(const char* aAbre, const char* aFecha,
                         const std::function<void(const std::string&, size_t)>& aGrupo);

    // The notes of the batch, each kind selected once: the text note i prints from (with its
    // protocol where the emission type asks for it) and its infNFe.
    struct TNotasDoLote {
        std::vector<std::string> Procs, InfNFe;
        bool Aprovadas = false;  // printed from the nfeProc
        bool Dpec = false;       // the contingency protocol is read from each note's text
        std::string Texto(int aIndex) const;
    };
    TNotasDoLote NotasDoLote();
    // A field of the current "Dados" row.
    void Campo(const char* aCampo, const std::string& aValor);
    std::string Campo(const char* aCampo) const;
    // The plain tag of the note text, entities restored.
    std::string TagTexto(const std::string& aTag, const std::string& aXml);

    std::unique_ptr<TzebNFeXmlUtils> fXmlUtil;
    std::unique_ptr<TzebDataSet> fDataSet, fDataSetVolume, fDataSetRefNFe, fDataSetRefNF1A,
        fDataSetRefProdutor, fDataSetRefCupomFiscal, fDataSetRefCTe, fDataSetCobranca,
        fDataSetFatura, fDataSetVeic, fDataSetItens, fDataSetMed, fDataSetRastro,
        fDataSetPagamento, fDataSetDeclaracoesImportacao, fDataSetLocalRetirada,
        fDataSetLocalEntrega, fDataSetObsCont;
    std::unique_ptr<TDataSource> fDataSource, fDataSourceVolume, fDataSourceRefNFe,
        fDataSourceRefNF1A, fDataSourceRefProdutor, fDataSourceRefCupomFiscal, fDataSourceRefCTe,
        fDataSourceCobranca, fDataSourceFatura, fDataSourceVeic, fDataSourceItens, fDataSourceMed,
        fDataSourceRastro, fDataSourcePagamento, fDataSourceDeclaracoesImportacao,
        fDataSourceLocalRetirada, fDataSourceLocalEntrega, fDataSourceObsCont;
    std::string fXmlNF;
    std::string fXml;
    // The keys cancelled by events of the batch being filled (read once per filling).
    std::set<std::string> fCanceladas;
    TStringList fUFList;
    int fInfCplMaxRow = 7;
    int fInfCplMaxCol = 68;
    TVersaoManual fVersaoManual = vm202a;

private:
    struct TApartment {
        TApartment();
        ~TApartment();
    } fApartment;  // first in, last out: the server objects die inside it
    std::unique_ptr<TzebVelkor> FGov;
    std::unique_ptr<TzebGovUtils> FUtils;
};

class TzebNFeDanfeDados202 : public TzebNFeDanfeDados {
public:
    TzebNFeDanfeDados202() : TzebNFeDanfeDados202(vm202a) {}
    void GetDadosTransp() override;
    void GetDadosIdNF() override;
    void ValidarXmlEntrada() override;
    int GetTpEmis() override;
    // Raises when Xml carries no signature.
    void ValidaAssinatura();

protected:
    explicit TzebNFeDanfeDados202(TVersaoManual v) : TzebNFeDanfeDados(std::max(v, vm202a)) {}
};

class TzebNFeDanfeDados30 : public TzebNFeDanfeDados202 {
public:
    TzebNFeDanfeDados30() : TzebNFeDanfeDados30(vm30) {}
    void GetDadosChaveNF() override;
    void GetDadosIdNF() override;
    void ValidarXmlEntrada() override;
    int GetTpEmis() override;
    // The 36-digit contingency data of the note in Xml ("" unless its tpEmis is 2 or 5).
    std::string GetCodigoBarrasNFeOffline();
    std::string CodigoBarrasNFeOffline() { return GetCodigoBarrasNFeOffline(); }

protected:
    explicit TzebNFeDanfeDados30(TVersaoManual v) : TzebNFeDanfeDados202(std::max(v, vm30)) {}
};

class TzebNFeDanfeDados40 : public TzebNFeDanfeDados30 {
public:
    TzebNFeDanfeDados40() : TzebNFeDanfeDados40(vm40) {}
    void GetDadosItem(const std::string& aXmlItem, const std::string& aItem) override;
    void GetDadosTransp() override;
    void GetDadosIdNF() override;

protected:
    explicit TzebNFeDanfeDados40(TVersaoManual v) : TzebNFeDanfeDados30(std::max(v, vm40)) {}
};

class TzebNFeDanfeDados50 : public TzebNFeDanfeDados40 {
public:
    TzebNFeDanfeDados50() : TzebNFeDanfeDados50(vm50) {}

protected:
    explicit TzebNFeDanfeDados50(TVersaoManual v) : TzebNFeDanfeDados40(std::max(v, vm50)) {}
};

class TzebNFeDanfeDados50a : public TzebNFeDanfeDados50 {
public:
    TzebNFeDanfeDados50a() : TzebNFeDanfeDados50a(vm50a) {}

protected:
    explicit TzebNFeDanfeDados50a(TVersaoManual v) : TzebNFeDanfeDados50(std::max(v, vm50a)) {}
};

class TzebNFeDanfeDados60 : public TzebNFeDanfeDados50 {
public:
    TzebNFeDanfeDados60() : TzebNFeDanfeDados60(vm60) {}
    void GetDadosItem(const std::string& aXmlItem, const std::string& aItem) override;
    // Lots are traceability rows here: the medicine-lot rows give way to them.
    void GetDadosMed_NLotes(const std::string& aProd) override;
    void GetDadosMed_1Lote(const std::string& aXmlItem) override;
    virtual void GetDadosRastros(const std::string& aProd);
    virtual void GetDadosDeclaracoesImportacao(const std::string& aProd);

protected:
    explicit TzebNFeDanfeDados60(TVersaoManual v) : TzebNFeDanfeDados50(std::max(v, vm60)) {}
};

// ---- print data of the documents that are not notes ------------------------------------

// Whether the text is a document (its first character after blanks and a byte-order mark is
// "<") rather than the name of a file holding one.
bool TextoEhDocumento(const std::string& aTexto);

// One document that is not a note turned into the one dataset "Dados" its print-out reads.
// The utility object is borrowed from the print component. Xml is the document or the name
// of a regular file that holds it.
class TzebDadosImpressaoDocumento {
public:
    virtual ~TzebDadosImpressaoDocumento();
    TzebDadosImpressaoDocumento(const TzebDadosImpressaoDocumento&) = delete;
    TzebDadosImpressaoDocumento& operator=(const TzebDadosImpressaoDocumento&) = delete;

    TDataSource* DataSource() const { return FDataSource.get(); }
    const std::string& GetXml() const { return FXml; }
    void SetXml(const std::string& aXml) { FXml = aXml; }
    const std::string& GetLineDelimiter() const { return fLineDelimiter; }
    void SetLineDelimiter(const std::string& aValue) { fLineDelimiter = aValue; }

    virtual void ObterDados() = 0;
    virtual void LimparDataSet();
    virtual void DatasetCreateFields();
    // Empties the dataset and fills its one row from Xml.
    virtual void PopulaDataSet();

protected:
    struct TCampo {
        const char* Nome;
        int Tamanho;
    };
    TzebDadosImpressaoDocumento(TzebGovUtils* aUtils, std::vector<TCampo> aCampos);
    // The borrowed utility object; one of the object's own, made on first use, when none
    // was given.
    TzebGovUtils& Utils();
    // The document: Xml itself, or the content of the file it names.
    std::string TextoDoDocumento();
    // "dd/mm/yyyy hh:nn:ss" of the date-time's own wall-clock time; "" for an empty text.
    std::string DataHora(const std::string& aXsd);
    void Campo(const char* aCampo, const std::string& aValor);

    TzebGovUtils* FUtils;
    std::unique_ptr<TzebDataSet> FDataSet;
    std::unique_ptr<TDataSource> FDataSource;
    std::string FXml;
    std::string fLineDelimiter;

private:
    std::vector<TCampo> fCampos;
    std::unique_ptr<TzebGovUtils> fProprio;
};

// The latest correction letter of the document (the highest nSeqEvento, the earlier of equals).
class TzebCCeDadosImpressao : public TzebDadosImpressaoDocumento {
public:
    explicit TzebCCeDadosImpressao(TzebGovUtils* aUtils);
    void ObterDados() override;
};

// A cancellation event with its reply.
class TzebCancDadosImpressao : public TzebDadosImpressaoDocumento {
public:
    explicit TzebCancDadosImpressao(TzebGovUtils* aUtils);
    void SetDiretorioLogErro(const std::string& aValue) { FDiretorioLogErro = aValue; }
    void ObterDados() override;

private:
    std::string FDiretorioLogErro;
};

// One row per NF-e summary (resNFe) of the document.
class TzebResumoDadosImpressao : public TzebDadosImpressaoDocumento {
public:
    explicit TzebResumoDadosImpressao(TzebGovUtils* aUtils);
    void ObterDados() override;
    void PopulaDataSet() override;
    TzebGovUtils& GetGovUtils() { return Utils(); }
};

}  // namespace zeb

// ---- the print component ---------------------------------------------------------------

namespace zeb {

// Takes one document and a text of print parameters (key=value lines), decides which kind of
// document it holds, has the matching print data fill its datasets and asks the server's
// report engine to print, preview, edit or export them. The document and the parameters
// live only in the print settings of the component's own server object.
class TzebNFeDanfe {
public:
    TzebNFeDanfe();
    ~TzebNFeDanfe();
    TzebNFeDanfe(const TzebNFeDanfe&) = delete;
    TzebNFeDanfe& operator=(const TzebNFeDanfe&) = delete;

    TVersaoManual GetVersao() const { return fVersaoManual; }
    // A fresh DANFE print-data object of the version, with the default phrases.
    void SetVersao(TVersaoManual aVersao);
    TzebNFeDanfeDados* Dados() const { return fDados.get(); }
    std::string GetXML();
    void SetXML(const std::string& aXml);
    std::string GetParams();
    void SetParams(const std::string& aParams);
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& aDir) { fDiretorioLogErro = aDir; }

    // The four actions; every failure raises EzebException with its message.
    void Imprimir();
    void Visualizar();
    void Editar();
    void Exportar();

    // The steps of an action.
    void LoadParams();
    void PopulaDataSet();
    void ClearDataSet();
    std::string GetFileModelo();
    bool IsCCe();
    bool IsCanc();
    bool IsResumo();
    TzebVelkor& GetGov();
    TzebGovUtils& GetGovUTils();

    // The print data of the documents that are not notes (nullptr before the first print).
    TzebCCeDadosImpressao* DadosCCe() const { return fDadosCCe.get(); }
    TzebCancDadosImpressao* DadosCanc() const { return fDadosCanc.get(); }
    TzebResumoDadosImpressao* DadosResumo() const { return fDadosResumo.get(); }

private:
    void Acao(const std::function<void(TzebVelkor&)>& aAcao);
    TzebNFeDanfeDados& DadosDanfe();
    std::string Param(const char* aChave);
    std::string TextoDoXml();
    std::string TipoEvento();
    void VerificaModelo();

    struct TApartment {
        TApartment();
        ~TApartment();
    } fApartment;  // first in, last out
    std::unique_ptr<TzebNFeDanfeDados> fDados;
    std::unique_ptr<TzebCCeDadosImpressao> fDadosCCe;
    std::unique_ptr<TzebCancDadosImpressao> fDadosCanc;
    std::unique_ptr<TzebVelkor> FGov;
    std::unique_ptr<TzebGovUtils> FUtils;
    std::unique_ptr<TzebResumoDadosImpressao> fDadosResumo;
    TVersaoManual fVersaoManual = vm202a;
    bool fVersaoDefinida = false;
    std::string fModeloPaisagem;
    std::string fModeloRetrato;
    std::string fDiretorioLogErro;
};

}  // namespace zeb
