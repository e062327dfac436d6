#pragma once

// The product class of an access privilege: a resource and its grant modes,
// "*" for both when new; its resource URI is kept trimmed.

#include "MFramework.h"

#include <memory>

class TPzURI;

class TCVAccessPrivilege : public MFramework::TAccessPrivilege
{
    TAVORIN_CLASS_INFO

public:
    explicit TCVAccessPrivilege(TPersaConnector* connector = nullptr);
    ~TCVAccessPrivilege() override;

    // False for "DetachDetail" and "LinkDetail" (case ignored).
    bool IsActionAllowed(const QString& operationName) override;
    void SetResourceURI(const QString& value) override;
    // The resource URI parsed, made on first use and dropped whenever the
    // URI changes or the object is read again.
    TPzURI* ParsedResourceURI();

    static TCVAccessPrivilege* Retrieve(const QString& objectId, bool createIfMissing = false,
                                        bool refresh = false, TPersaConnector* connector = nullptr,
                                        TPersaAbstractObjectData* objectData = nullptr);

protected:
    void AfterCreate() override;
    void AfterRetrieve() override;
    void Finalize() override;

private:
    std::unique_ptr<TPzURI> FParsedURI;
};

void StartMAccessPrivilege();
