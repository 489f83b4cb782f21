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

}  // namespace zeb
