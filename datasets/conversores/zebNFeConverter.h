#pragma once
// The converter facade: the single entry through which the main component turns a text
// batch into NF-e XML and an NF-e XML into a loaded datasets component. It picks the
// converter by layout and the dataset dictionary by the export switch, and frees every
// converter it creates, also when the conversion fails.
//
// The dataset dictionary is "NFeDataSets.xml" ("NFeDataSets_Exportacao.xml" for an export
// note) in the folder "Conversor" of DiretorioTemplates; it is looked for before the input
// is read, and a missing one raises EzebTemplateNotFoundException naming its path.
#include <memory>
#include <string>

#include "core/zebNFeType.h"

namespace zeb {

class TzebGovUtils;
class TzebNFeDataSets;

// The content of the file that aTexto names, read through the server (a byte-order mark
// selects the encoding; else UTF-8, or Windows-1252 when not valid UTF-8); aTexto itself
// when no such file exists.
std::string TextoOuArquivo(TzebGovUtils& aUtils, const std::string& aTexto);

class TzebNFeConverter {
public:
    TzebNFeConverter();
    virtual ~TzebNFeConverter();
    TzebNFeConverter(const TzebNFeConverter&) = delete;
    TzebNFeConverter& operator=(const TzebNFeConverter&) = delete;

    // The batch of infNFe elements converted from aArqTxt: lkTXTDataSet field=value lines and
    // lkTXTRec TX2 records (a file name or the text itself), lkTXTDic blocks (a file name)
    // whose dictionaries come from "Templates" below the base directory (else from the
    // installed data folder) and whose notes get Versao as their versao.
    std::string ConvertToXml(const std::string& aArqTxt, const std::string& Versao,
                             TLayoutConvKind aLayotConv, TVersaoEsquema aVersaoEsquema,
                             bool aExportacao);
    // A new datasets component loaded from the NF-e XML text; the caller owns it. Versao is
    // not used.
    std::unique_ptr<TzebNFeDataSets> ConvertXmlToDataSet(const std::string& aXML,
                                                         const std::string& Versao,
                                                         TVersaoEsquema aVersaoEsquema,
                                                         bool aExportacao);

    // Qtde random test notes of the block layout from "template.txt" of DiretorioTemplates.
    std::string GeraNFs_Random(int Qtde, const std::string& UF, const std::string& CNPJ,
                               const std::string& Versao);

    const std::string& DiretorioTemplates() const { return fDiretorioTemplates; }
    // Stores the folder with a final separator ("" stays "").
    void SetDiretorioTemplates(const std::string& aDir);
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& aDir) { fDiretorioLogErro = aDir; }

private:
    TzebGovUtils& Utils();
    // The expanded path of a file of the "Conversor" folder; raises when there is none.
    std::string GetTemplateCompletePath(const std::string& aArquivo);
    std::string Dicionario(bool aExportacao);
    std::string ConvertTXTDataSet(const std::string& aArqTxt, TVersaoEsquema aVersaoEsquema,
                                  bool aExportacao);
    std::string ConvertRec(const std::string& aArqTxt, TVersaoEsquema aVersaoEsquema,
                           bool aExportacao);

    std::unique_ptr<TzebGovUtils> FUtils;
    std::string fDiretorioTemplates;
    std::string fDiretorioLogErro;
};

}  // namespace zeb
