#pragma once

// The product class of an access role: its privileges are copied with it.

#include "MFramework.h"

class TCVAccessRole : public MFramework::TAccessRole
{
    TAVORIN_CLASS_INFO

public:
    explicit TCVAccessRole(TPersaConnector* connector = nullptr)
        : MFramework::TAccessRole(connector)
    {
    }

    void CanCloneAttribute(TPersaAttribute* attribute, bool& canClone) override;
    // The role's Id.
    QString GetDetailDescription() override;

    static TCVAccessRole* Retrieve(const QString& objectId, bool createIfMissing = false,
                                   bool refresh = false, TPersaConnector* connector = nullptr,
                                   TPersaAbstractObjectData* objectData = nullptr);
};

void StartMAccessRole();
