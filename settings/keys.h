#pragma once
// The program's shared vocabulary: settings keys and notification names. Each constant holds
// the text it is named after; observers of "CNPreferencesChangedNotification" compare the
// notification's object with these constants.

#include <QString>

#define CN_KEY(name) inline const QString name = QStringLiteral(#name)

// Application, window and launch
CN_KEY(CNEnableTrace);
CN_KEY(CNOnLaunchDefaultAction);
CN_KEY(CNSavedState);
CN_KEY(CNResumeMovies);  // movies opened again go on where they were left
CN_KEY(CNOSDStateSave);
CN_KEY(CNOSDStateSavedType);
CN_KEY(CNVolumeSave);
CN_KEY(CNVolumeSavedLevel);
CN_KEY(CNHideOnDeactivate);
CN_KEY(CNPauseOnDeactivate);
CN_KEY(CNCursorAutohideDelay);
CN_KEY(CNMainWindowLayer);
CN_KEY(CNMainWindowScreen);
CN_KEY(CNScreenBrightness);
CN_KEY(CNForceScreenBrightness);
CN_KEY(CNRemoteReceiverName);  // further remote receivers to use, by device name (comma-separated)
CN_KEY(CNLastVersionSeen);
CN_KEY(CNRunFirstTimeConfig);  // obsolete, removed by the migration
CN_KEY(CNOpenSavedPlaylist);   // obsolete, removed by the migration

// Movie and movie view
CN_KEY(CNDefaultMovieSize);
CN_KEY(CNDefaultMovieSizeScale);
CN_KEY(CNControllerVisible);
CN_KEY(CNJumpInterval);
CN_KEY(CNAutoloadSubtitles);
CN_KEY(CNSubtitlesWiderSearch);  // also Subs/ folders, other releases' names, archives

// Playlist and opening
CN_KEY(CNPlaylistAutoPlay);
CN_KEY(CNPlaylistAutoNext);
CN_KEY(CNPlaylistAutoQuit);
CN_KEY(CNPlaylistDefaultLooping);
CN_KEY(CNPlaylistDefaultArrangement);
CN_KEY(CNSortNumerically);
CN_KEY(CNSortOnlyFilenames);
CN_KEY(CNSortPlaylist);  // obsolete, removed by the migration
CN_KEY(CNOpenURLRecentListS);
CN_KEY(CNOpenURLRecentListSSize);
CN_KEY(CNOpenURLRecentListM);

// Subtitles
CN_KEY(CNDisplaySubtitles);
CN_KEY(CNSubtitlesDefaultEncoding);
CN_KEY(CNSubtitlesDefaultFPS);
CN_KEY(CNSubtitlesEncodingsList);
CN_KEY(CNSubtitlesEncodingsListSize);
CN_KEY(CNSubtitlesColor);     // obsolete, moved into the subtitle overlay style
CN_KEY(CNSubtitlesFontName);  // obsolete, moved into the subtitle overlay style
CN_KEY(CNSubtitlesSizeMin);   // obsolete, moved to CNOverlayTextFontSizeMin
CN_KEY(CNSubtitlesSizeMax);   // obsolete, moved into the subtitle overlay style

// Tracks inside the movie and decoding
CN_KEY(CNPreferredAudioLanguages);
CN_KEY(CNHardwareDecoding);

// Overlays
CN_KEY(CNDisplayFeedback);
CN_KEY(CNOverlayTextFontSizeMin);
CN_KEY(CNOverlayDefaultPadding);
CN_KEY(CNOverlayStyles);
CN_KEY(CNOverlayDefaultStyles);

// Overlay style keys (names of style records)
CN_KEY(CNDefaultOverlayStyle);
CN_KEY(CNFeedbackOverlayStyle);
CN_KEY(CNOSDOverlayStyle);
CN_KEY(CNSubtitlesOverlayStyle);
CN_KEY(CNVobSubOverlayStyle);
CN_KEY(CNFullscreenOverlayStyle);

// Version check and donation
CN_KEY(CNNewVersionShouldCheck);
CN_KEY(CNNewVersionShouldCheckBeta);
CN_KEY(CNNewVersionCheckingPeriod);
CN_KEY(CNNewVersionLastTimeChecked);
CN_KEY(CNNewVersionStatus);
CN_KEY(CNNewVersionSkipTo);
CN_KEY(CNDonationPageURL);
CN_KEY(CNAskDonation);
CN_KEY(CNAskDonationAfter);
inline const QString CNVersionDataKey = QStringLiteral("com.quillmere.versiondata");
inline const QString CNMirrorsKey = QStringLiteral("com.quillmere.mirrors");
inline const QString CNObsoleteMirrorsKey = QStringLiteral("com.quill.mirrors");  // removed by the migration

// Notifications
CN_KEY(CNPreferencesChangedNotification);
CN_KEY(CNPlaylistChangedNotification);
CN_KEY(CNPlaylistMovieChangedNotification);
CN_KEY(CNPlaylistLoopingChangedNotification);
CN_KEY(CNMovieCompleteNotification);
CN_KEY(CNMovieInterestingTimeNotification);
CN_KEY(CNMovieViewSizeChangedNotification);
CN_KEY(CNMovieVolumeChangedNotification);
CN_KEY(CNSubtitlesChangedNotification);
CN_KEY(CNVersionCheckNotification);
// Objects of "CNVersionCheckNotification", never names of their own.
CN_KEY(CNVersionCheckBeginNotification);
CN_KEY(CNVersionCheckEndNotification);

#undef CN_KEY
