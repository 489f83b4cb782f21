// Writers of the parts of the note that render nothing yet: each schema version
// supplies its own.
#include "datasets/zebNFeCustomDataSet.h"

namespace zeb {
std::string TzebNFeCustomDataSet::ConvPartB() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartC() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartE() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartD() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartF() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartG() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartItens() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartJ() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartK() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartL() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartL1() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartL2() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartN() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartO() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartP() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartQ() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartR() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartS() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartT() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartU() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartV() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartV01() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartI() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartW() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartX() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartY() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartZ() { return {}; }
std::string TzebNFeCustomDataSet::ConvPartRef() { return {}; }
std::string TzebNFeCustomDataSet::ICMSComb(TXmlDataSetNFe& /*aDataSet*/) { return {}; }
std::string TzebNFeCustomDataSet::ConvDI() { return {}; }
std::string TzebNFeCustomDataSet::ConvADI() { return {}; }
std::string TzebNFeCustomDataSet::ConvCompra() { return {}; }
std::string TzebNFeCustomDataSet::ConvExporta() { return {}; }
std::string TzebNFeCustomDataSet::ConvProcRef() { return {}; }
std::string TzebNFeCustomDataSet::ConvObsCont() { return {}; }
std::string TzebNFeCustomDataSet::ConvObsFisco() { return {}; }
std::string TzebNFeCustomDataSet::ConvAutXML() { return {}; }
std::string TzebNFeCustomDataSet::ConvDetExport() { return {}; }

}  // namespace zeb
