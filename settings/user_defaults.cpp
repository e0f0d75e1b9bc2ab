#include "settings/user_defaults.h"

#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "platform/core/bundle.h"

namespace {

platform::UserDefaults* gStandard = nullptr;
platform::UserDefaults* gOverride = nullptr;

// Step A: two old boolean settings become enumerations.
void migrateStepA(platform::UserDefaults* d) {
    if (d->objectForKey(CNOpenSavedPlaylist).isValid()) {
        if (!d->boolForKey(CNOpenSavedPlaylist)) d->setInteger(2, CNOnLaunchDefaultAction);
        d->removeObjectForKey(CNOpenSavedPlaylist);
    }
    if (d->objectForKey(CNSortPlaylist).isValid()) {
        if (!d->boolForKey(CNSortPlaylist)) d->setInteger(0, CNPlaylistDefaultArrangement);
        d->removeObjectForKey(CNSortPlaylist);
    }
}

// Step B: the old subtitle look moves into the text subtitles' overlay style.
void migrateStepB(platform::UserDefaults* d) {
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNSubtitlesOverlayStyle);
    auto isString = [d](const QString& key) { return d->objectForKey(key).typeId() == QMetaType::QString; };
    if (isString(CNSubtitlesColor)) {
        if (style) style->setTextColor(KTColorFromString(d->stringForKey(CNSubtitlesColor)));
        d->removeObjectForKey(CNSubtitlesColor);
    }
    if (isString(CNSubtitlesFontName)) {
        if (style) style->setTextFontName(d->stringForKey(CNSubtitlesFontName));
        d->removeObjectForKey(CNSubtitlesFontName);
    }
    const QVariant sizeMin = d->objectForKey(CNSubtitlesSizeMin);
    if (sizeMin.isValid()) {
        d->setObject(sizeMin, CNOverlayTextFontSizeMin);
        d->removeObjectForKey(CNSubtitlesSizeMin);
    }
    if (d->objectForKey(CNSubtitlesSizeMax).isValid()) {
        if (style) style->setTextFontSize(d->integerForKey(CNSubtitlesSizeMax));
        d->removeObjectForKey(CNSubtitlesSizeMax);
    }
}

// Step C: the obsolete mirror list goes.
void migrateStepC(platform::UserDefaults* d) {
    d->removeObjectForKey(CNObsoleteMirrorsKey);
}

}  // namespace

platform::UserDefaults* CNUserDefaults::standardUserDefaults() {
    if (gStandard) return gStandard;
    gStandard = gOverride ? gOverride : platform::UserDefaults::sharedUserDefaults();
    const int build = platform::Bundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toInt();
    registerAndMigrate(gStandard, build);
    return gStandard;
}

void CNUserDefaults::registerAndMigrate(platform::UserDefaults* d, int build) {
    const QVariant registered =
        platform::Bundle::propertyListResource(QStringLiteral("UserDefaults"), QStringLiteral("plist"));
    if (registered.typeId() == QMetaType::QVariantMap) d->registerDefaults(registered.toMap());

    const int last = d->integerForKey(CNLastVersionSeen);
    if (build <= last) return;
    // The migration reads the shared store through the style model; make sure it sees `d`.
    platform::UserDefaults* previous = gStandard;
    gStandard = d;
    if (last <= 15) {
        d->removeObjectForKey(CNRunFirstTimeConfig);
        migrateStepA(d);
        migrateStepB(d);
        migrateStepC(d);
    } else if (last <= 22) {
        migrateStepA(d);
        migrateStepB(d);
        migrateStepC(d);
    } else if (last <= 24) {
        migrateStepB(d);
        migrateStepC(d);
    } else if (last <= 37) {
        migrateStepC(d);
    }
    gStandard = previous;
}

void CNUserDefaults::resetForTesting(platform::UserDefaults* defaults) {
    gOverride = defaults;
    gStandard = nullptr;
}
