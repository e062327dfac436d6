#pragma once

// The product class of a user profile, with its access cache.

#include "MFramework.h"

#include <QHash>
#include <QString>
#include <memory>

// Resource and mode -> granted; nothing in the workbench fills it.
using TAccessGrantedCache = QHash<QString, bool>;

class TCVProfile : public MFramework::TProfile
{
    TAVORIN_CLASS_INFO

public:
    explicit TCVProfile(TPersaConnector* connector = nullptr);
    ~TCVProfile() override;

    void CanCloneAttribute(TPersaAttribute* attribute, bool& canClone) override;
    // Made on first use, freed with the profile.
    TAccessGrantedCache* AccessGrantedCache();

    static TCVProfile* Retrieve(const QString& objectId, bool createIfMissing = false,
                                bool refresh = false, TPersaConnector* connector = nullptr,
                                TPersaAbstractObjectData* objectData = nullptr);

private:
    std::unique_ptr<TAccessGrantedCache> FAccessGrantedCache;
};

void StartMProfile();
