// The main component's conversions: a text batch into NF-e XML and an NF-e XML into a
// datasets component, both through the converter created on first use.
#include <cctype>

#include "core/zebNFe.h"
#include "datasets/conversores/zebNFeConverter.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The telemetry name's suffix of each layout.
const char* SufixoLayout(TLayoutConvKind aLayout) {
    switch (aLayout) {
    case lkTXTDic: return "_DIC";
    case lkTXTDataSet: return "_TX2";
    case lkTXTRec: return "_REC";
    }
    // A value outside the three layouts adds no suffix, leaving the plain operation name.
    return "";
}

// Whether a versao attribute of the text reads aValor: the name and value compared without
// regard to case, blanks allowed around "=", either quote.
bool VersaoDoTexto(const std::string& aXml, const std::string& aValor) {
    // Only the text is lowered, so aValor must be given without capitals.
    const std::string texto = LowerCase(aXml);
    // A hit that turns out not to be the attribute, such as versaoAplic, is skipped and the search
    // resumes one character further on.
    for (size_t p = texto.find("versao"); p != std::string::npos; p = texto.find("versao", p + 1)) {
        size_t i = p + 6;
        while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
        if (i >= texto.size() || texto[i] != '=') continue;
        ++i;
        while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
        if (i >= texto.size() || (texto[i] != '"' && texto[i] != '\'')) continue;
        // The value ends at the same kind of quote that opened it and must match whole: versao =
        // '4.00' matches "4.00", while "4.00a" does not.
        const size_t fim = texto.find(texto[i], i + 1);
        if (fim != std::string::npos && texto.compare(i + 1, fim - i - 1, aValor) == 0) return true;
    }
    return false;
}

// Only pl_006s is refined from the text; any other schema version chosen by the caller is kept.
// 4.00 is tested first, so a text holding both versions gives pl_009k.
TVersaoEsquema VersaoDaNota(const std::string& aXml, TVersaoEsquema aVersao) {
    if (aVersao != pl_006s) return aVersao;
    if (VersaoDoTexto(aXml, "4.00")) return pl_009k;
    if (VersaoDoTexto(aXml, "3.10")) return pl_008i2;
    return aVersao;
}

}  // namespace

std::string TzebNFe::ConverterLoteParaXml(const std::string& ArquivoLoteTxt,
                                          TLayoutConvKind aLayoutConv,
                                          TVersaoEsquema aVersaoEsquema, bool aExportacao) {
    return Operacao(std::string("ConverterLoteParaXml") + SufixoLayout(aLayoutConv), [&] {
        UpdateNFeData();
        ChecarVersaoEsquema(VersaoEsquemaToStr(aVersaoEsquema));
        TzebNFeConverter& conversor = GetConversor();
        // The converter is kept between calls, so the directories are handed over again each time
        // to follow the current settings.
        conversor.SetDiretorioTemplates(DiretorioTemplates());
        conversor.SetDiretorioLogErro(DiretorioLogErro());
        // GetVersaoNota throws when the template has no versao attribute, which stops the
        // conversion before it starts.
        return conversor.ConvertToXml(ArquivoLoteTxt, GetVersaoNota(), aLayoutConv, aVersaoEsquema,
                                      aExportacao);
    });
}

// The caller owns the returned datasets component.
std::unique_ptr<TzebNFeDataSets> TzebNFe::ConverteXmlParaDataSet(const std::string& aXml,
                                                                 TVersaoEsquema aVersaoEsquema) {
    return Operacao("ConverteXmlParaDataSet", [&] {
        try {
            // aXml may be the XML or a file, so the version is looked up in the resolved texto; a
            // file name would not contain it.
            const std::string texto = TextoOuArquivo(GetGovUtils(), aXml);
            TzebNFeConverter& conversor = GetConversor();
            conversor.SetDiretorioTemplates(DiretorioTemplates());
            return conversor.ConvertXmlToDataSet(texto, "", VersaoDaNota(texto, aVersaoEsquema),
                                                 false);
        } catch (const Exception& e) {
            // Covers reading the text as well as converting it. Only Exception and types derived
            // from it are turned into EzebNFeDataSetException here.
            throw EzebNFeDataSetException(
                "Ocorreu um erro durante a conversão do XML com a seguinte mensagem: " + e.Message(),
                DiretorioLogErro());
        }
    });
}

}  // namespace zeb
