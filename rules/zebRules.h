#pragma once
// The abstract rule: a named check over a document, bound to it before each run.
#include <string>

namespace zeb {

class TzebXMLDataSetNFe;

class TzebRule {
public:
    TzebRule() = default;
    virtual ~TzebRule() = default;
    TzebRule(const TzebRule&) = delete;
    TzebRule& operator=(const TzebRule&) = delete;

    // Runs the rule; returns when the document passes, raises when it does not.
    virtual void execute() = 0;
    // The designed class name ("TzebNFeGB09_1_NT003_2012").
    virtual std::string ClassName() const { return "TzebRule"; }

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool value) { fEnabled = value; }
    TzebXMLDataSetNFe* DataSet() const { return fDataSet; }
    void SetDataSet(TzebXMLDataSetNFe* value) { fDataSet = value; }
    const std::string& Name() const { return fName; }
    void SetName(const std::string& value) { fName = value; }
    const std::string& FieldName() const { return fFieldName; }
    void SetFieldName(const std::string& value) { fFieldName = value; }

protected:
    bool fEnabled = true;
    TzebXMLDataSetNFe* fDataSet = nullptr;  // not owned
    std::string fName;
    std::string fFieldName;
};

}  // namespace zeb
