#pragma once
// The field=value text converter: one line per command or field assignment, replayed against
// a datasets component of its own.
//
// A line's command word is its text before the first "=" (the whole line without one),
// trimmed and upper-cased: INCLUIR, INCLUIRITEM, SALVARITEM, INCLUIRCOBRANCA,
// SALVARCOBRANCA, SALVAR, CANCELAR, and INCLUIRPARTE / SALVARPARTE with the group after the
// "=" taken as it stands. Any other line stores a field: the name before the first "=" as
// it stands, the value after it trimmed and without TABs. Blank lines are skipped.
//
// A field line that cannot be stored (an unknown field, a value longer than the field, a
// value the field refuses) raises EzebNFeConvTX2 naming the line (counted from 0) and the
// field; the replay stops there, the open note is cancelled and nothing is returned. So is
// it for a failing command, with that command's own exception.
#include <memory>
#include <string>

#include "core/zebNFeType.h"
#include "platform/runtime/zebClasses.h"

namespace zeb {

class TzebGovUtils;
class TzebNFeDataSets;
struct TComandoTXT;

class TzebNFeConvTXTDataSet {
public:
    TzebNFeConvTXTDataSet();
    virtual ~TzebNFeConvTXTDataSet();
    TzebNFeConvTXTDataSet(const TzebNFeConvTXTDataSet&) = delete;
    TzebNFeConvTXTDataSet& operator=(const TzebNFeConvTXTDataSet&) = delete;

    // The batch text of the notes saved, each infNFe followed by CR LF.
    std::string Converter();
    // Replays the lines and lends the datasets component through aDS; the converter still
    // owns it.
    void Converter(TzebNFeDataSets*& aDS);

    const std::string& XMLDicionario() const { return fXMLDicionario; }
    void SetXMLDicionario(const std::string& value) { fXMLDicionario = value; }
    const std::string& TXT() const { return fTXT; }
    // Loads the lines: the content of the file so named when there is one (a byte-order
    // mark selects the encoding; else UTF-8, or Windows-1252 when not valid UTF-8), else the
    // text itself. A text without any characters raises EzebNFeDataSetException.
    void SetTXT(const std::string& value);
    TVersaoEsquema VersaoEsquema() const { return fVersaoEsquema; }
    void SetVersaoEsquema(TVersaoEsquema value) { fVersaoEsquema = value; }
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& value) { fDiretorioLogErro = value; }
    bool UsarDatasetExportacao() const { return fUsarDatasetExportacao; }
    void SetUsarDatasetExportacao(bool value) { fUsarDatasetExportacao = value; }

protected:
    // Creates the datasets component (rule switches off). Called by the constructor.
    virtual void initDataset();

    std::unique_ptr<TzebNFeDataSets> fDataSet;

private:
    TzebGovUtils& Utils();
    void PopulaDataset();
    void Executar(const TComandoTXT& aComando, const std::string& aLinha);
    void ArmazenarCampo(int aNumero, const std::string& aLinha);

    TStringList fLines;
    std::string fTXT;
    std::string fXMLDicionario;
    TVersaoEsquema fVersaoEsquema = pl_009k;
    std::string fDiretorioLogErro;
    std::unique_ptr<TzebGovUtils> FUtils;
    bool fUsarDatasetExportacao = false;
};

}  // namespace zeb
