#pragma once
// The TX2 record reader: lines of "|"-separated fields, the first the record id, the others
// values stored in the document fields that the dictionary's "rec" positions name.
//
// A fixed table of record ids opens and saves notes, items and repeatable parts. Every
// value that cannot be stored (a position the dictionary does not map, a value the field
// refuses or that is longer than the field, a record whose group has no open record, a
// line without a valid id) is listed in ErrorList; the note it belongs to is cancelled and,
// once the whole text is read, the conversion raises EzebNFeConvTX2 naming the first
// failure. Notes saved before a bad note stay in LoteNFe.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/zebNFeType.h"
#include "platform/runtime/zebClasses.h"

namespace zeb {

class TzebNFeDataSets;
namespace tx2 {
struct TGrupoFixo;
struct TSubFixo;
}  // namespace tx2

// One value of a record.
struct TRecElements {
    std::string Group;  // the record id, upper case
    int Index = 0;      // position in the line, the record id being 1
    std::string Value;  // the value, trimmed and escaped
};

using onGroupSelected =
    std::function<void(const std::string& aGroup, const std::vector<TRecElements>& aElements)>;

// Splits the text into records and hands each to OnGroupSelected.
class TzebRecParser {
public:
    const std::string& REC() const { return FRec; }
    // The text to read, or the content of the file it names.
    void SetRec(const std::string& value);
    // Fires OnGroupSelected once per non-empty line. A line without a value after its id
    // gives an empty group and no elements.
    void Execute();

    // The line being handled: its number (from 0, every line counted) and its text.
    int Linha() const { return fLinha; }
    const std::string& TextoLinha() const { return fTextoLinha; }

    onGroupSelected OnGroupSelected;

private:
    void SelectGroup(const std::string& aLinha);

    std::string FRec;
    std::string FHeadGroup;  // the line prepared for splitting: final "|", escaped
    std::string fTextoLinha;
    int fLinha = -1;
};

class TzebNFeRecToDs {
public:
    using TNotifyEvent = std::function<void(TzebNFeRecToDs& Sender)>;

    explicit TzebNFeRecToDs(void* AOwner = nullptr);
    virtual ~TzebNFeRecToDs();
    TzebNFeRecToDs(const TzebNFeRecToDs&) = delete;
    TzebNFeRecToDs& operator=(const TzebNFeRecToDs&) = delete;

    // Fills the caller's document from TXT and saves the last note.
    void Converter(TzebNFeDataSets& aDS);
    // The batch text of the notes read, through a document of its own.
    std::string ConverterXML();

    void HandleGroupSelected(const std::string& aGroup, const std::vector<TRecElements>& aElements);
    void ExecutaMetodosDataset(const std::string& aGroup);
    // True when the record is handled: its id is not in IgnoreList.
    bool MustIgnoreTag(const std::string& aGroup);

    const std::string& XMLDicionario() const { return fXMLDicionario; }
    void SetXMLDicionario(const std::string& value) { fXMLDicionario = value; }
    const std::string& TXT() const { return fTXT; }
    void SetTXT(const std::string& value) { fTXT = value; }
    TVersaoEsquema VersaoEsquema() const { return fVersaoEsquema; }
    void SetVersaoEsquema(TVersaoEsquema value) { fVersaoEsquema = value; }
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& value) { fDiretorioLogErro = value; }
    bool UsarDatasetExportacao() const { return fUsarDatasetExportacao; }
    void SetUsarDatasetExportacao(bool value) { fUsarDatasetExportacao = value; }
    // "EXCEPTION, class, message" per value that could not be stored.
    TStringList& ErrorList() { return *FErrorList; }
    TStringList& IgnoreList() { return *FIgnoreTags; }

    // Around the Salvar and the Incluir that a record "A" causes.
    TNotifyEvent BeforeIncluir;
    TNotifyEvent AfterIncluir;
    TNotifyEvent BeforeSalvar;
    TNotifyEvent AfterSalvar;

private:
    void Falha(const std::string& aClasse, const std::string& aMensagem);
    void Armazenar(const TRecElements& aElemento);
    void FecharNota(bool aComEventos);
    void Disparar(const TNotifyEvent& aEvento);

    std::unique_ptr<TzebRecParser> FRecParser;
    TzebNFeDataSets* FDataset = nullptr;
    std::unique_ptr<TStringList> FErrorList;
    std::unique_ptr<TStringList> FIgnoreTags;
    std::string fXMLDicionario;
    std::string fTXT;
    TVersaoEsquema fVersaoEsquema = pl_009k;
    bool fUsarDatasetExportacao = false;
    std::string fDiretorioLogErro;
    // The open note had a failure: it is cancelled instead of saved.
    bool fNotaComFalha = false;
    // The first failure, for the message the conversion raises.
    std::string fPrimeiraFalha;
};

// The second TX2 reader: the layout 2.00 positions of every record are in its own tables
// (one handler per group, its sub-records in a fixed order) instead of the dictionary's.
// Values are stored by field name, untrimmed and unescaped. A value that a field refuses or
// that is longer than the field raises the line-conversion error (EzebNFeConvTX2) and
// cancels the open note; a field the dictionary lacks raises as the document does.
class TzebNFeConvRecDataSet {
public:
    using TNotifyEvent = std::function<void(TzebNFeConvRecDataSet& Sender)>;

    explicit TzebNFeConvRecDataSet(void* AOwner = nullptr);
    virtual ~TzebNFeConvRecDataSet();
    TzebNFeConvRecDataSet(const TzebNFeConvRecDataSet&) = delete;
    TzebNFeConvRecDataSet& operator=(const TzebNFeConvRecDataSet&) = delete;

    // The batch text of the pending lines, read into a new document that is freed at the
    // end; "" when no line is pending.
    std::string ConverterXML();
    // The same, the document passing to the caller (DS is left alone when no line is
    // pending); the reader keeps no reference to it.
    void Converter(std::unique_ptr<TzebNFeDataSets>& DS);

    // Field aPosicao of the line (0 gives field 1, as 1 does); "" past its last field.
    std::string GetTag(int aPosicao, const std::string& aLinha) const;
    // The same on the first pending line; "" when none is left.
    std::string GetTag(int aPosicao) const;

    // The document held: the one of the running or the last failed conversion, or the
    // first one; nullptr once Converter handed it out.
    TzebNFeDataSets* zebNFeDataset() const { return FDataSet.get(); }

    const std::string& TXT() const { return fTXT; }
    // A file name (its content read by its byte-order mark, else as UTF-8, else cp1252) or
    // the text itself; an empty text raises "Conteúdo a ser convertido é inválido.".
    void SetTXT(const std::string& value);
    const std::string& XMLDicionario() const { return fXMLDicionario; }
    // Taken only when the file exists, and handed to the held document.
    void SetXMLDicionario(const std::string& value);
    TVersaoEsquema VersaoEsquema() const { return fVersaoEsquema; }
    void SetVersaoEsquema(TVersaoEsquema value) { fVersaoEsquema = value; }
    bool UsarDatasetExportacao() const { return fUsarDatasetExportacao; }
    void SetUsarDatasetExportacao(bool value) { fUsarDatasetExportacao = value; }

    // Around the Salvar and the Incluir that a record "A" causes.
    TNotifyEvent BeforeIncluir;
    TNotifyEvent AfterIncluir;
    TNotifyEvent BeforeSalvar;
    TNotifyEvent AfterSalvar;

protected:
    virtual void doBeforeIncluir(TzebNFeConvRecDataSet& Sender);
    virtual void doAfterIncluir(TzebNFeConvRecDataSet& Sender);
    virtual void doBeforeSalvar(TzebNFeConvRecDataSet& Sender);
    virtual void doAfterSalvar(TzebNFeConvRecDataSet& Sender);
    // A line whose id no handler reads; the default skips it (ApagarLinha).
    virtual void DoOnUnknowGroup(const std::string& aLinha);
    // Drops the first pending line.
    void ApagarLinha();

private:
    void NovoDocumento();
    void PopulaDataSet();
    void LerGrupo(const tx2::TGrupoFixo& aGrupo);
    void LerSubRegistro(const tx2::TSubFixo& aSub, bool aSemTesteDeId);
    void Gravar(const tx2::TSubFixo& aSub);
    [[noreturn]] void Falhar(const std::string& aCausa);
    bool Pendente() const { return fAtual < fNota.size(); }
    const std::string& Linha() const { return fNota[fAtual]; }
    // The first pending line's id, upper case.
    std::string IdAtual() const;
    // Runs an unknown line past DoOnUnknowGroup, never staying on it.
    void Desconhecida();

    std::unique_ptr<TzebNFeDataSets> FDataSet;
    // The lines; those before fAtual are read.
    std::vector<std::string> fNota;
    size_t fAtual = 0;
    std::string fXMLDicionario;
    std::string fTXT;
    TVersaoEsquema fVersaoEsquema = pl_009k;
    bool fUsarDatasetExportacao = false;
};

}  // namespace zeb
