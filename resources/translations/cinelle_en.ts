<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message>
        <source>Cinelle Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop movies here, or press Ctrl+O to open them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ConfigureCheckForNewVersionMessage</source>
        <translation>Check for new versions?</translation>
    </message>
    <message>
        <source>ConfigureCheckForNewVersionDetails</source>
        <translation>Cinelle can look for a newer build once a week when it starts, by downloading a small file from its download site. You can change this in the preferences at any time.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AskDonationMessage</source>
        <translation>Do you enjoy Cinelle?</translation>
    </message>
    <message>
        <source>AskDonationDetails</source>
        <translation>Cinelle is free. If you find it useful, a donation helps keep it going. Would you like to open the donation page?</translation>
    </message>
    <message>
        <source>Donate...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Cinelle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Cinelle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open URL...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open URLs...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump Backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to Beginning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Movie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Movie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Half Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Silence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cinelle %1
A full-screen movie player.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cinelle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feedback Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On-Screen Display Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full-Screen Window Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cinelle Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overlays</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load subtitles found beside the movie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also look in Subs folders, other releases&apos; names and archives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the controller bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump interval (sec.):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember the volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide the player while another application is active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause while the player is in the background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window level:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Floating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Above Everything</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When started without files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume the last playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the Open panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Order of the playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorted by name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shuffled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare numbers by their value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare whole paths</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare file names only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start playing when a playlist is opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go on to the next movie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit at the end of the playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looping:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoding:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame rate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The movie&apos;s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>23.976</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>24</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>25</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>29.97</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles Style...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smallest text size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show feedback for every command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feedback Style...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember what the on-screen display shows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On-Screen Display Style...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full-Screen Window Style...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide the cursor after:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write a trace to the system log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for a newer version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How often:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At every launch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daily</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include beta versions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last checked:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More Encodings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d sec.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking now...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Release</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CheckNewVersionFailedMessage</source>
        <translation>Cannot check for a new version</translation>
    </message>
    <message>
        <source>CheckNewVersionFailedDetails</source>
        <translation>None of the download sites could be reached. Check your network connection and try again later.</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouHaveLatestVersionMessage</source>
        <translation>Cinelle is up to date</translation>
    </message>
    <message>
        <source>YouHaveLatestVersionDetails</source>
        <translation>There is no newer build of Cinelle than the one you are using.</translation>
    </message>
    <message>
        <source>Newer %@ version %@ available</source>
        <extracomment>Status line. %1 (%@): the kind of build, &quot;Beta&quot; or &quot;Release&quot;; %2 (%@): its version.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NewVersionAvailableMessage</source>
        <translation>A new version of Cinelle is available</translation>
    </message>
    <message>
        <source>NewVersionAvailableDetails</source>
        <extracomment>%1: the kind of build, &quot;Beta&quot; or &quot;Release&quot;; %2: its version.</extracomment>
        <translation>The latest %1 is version %2. Would you like to download it now?</translation>
    </message>
    <message>
        <source>Download Now...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump Backward %d s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump Forward %d s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast Forward x%d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast Rewind x%d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie: Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie: Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step Backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie: End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie: Beginning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen: Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen: Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sleep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sleep is not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: Half</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: Double</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: Fit Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: Fit Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: Bigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: Smaller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time: %@/%@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text Color:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shadow Color:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blur Radius:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background Color:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rounded Corners</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertical Alignment:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontal Alignment:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fade In (sec.):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fade Out (sec.):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stay Up (sec.):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hidden Opacity (%):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shown Opacity (%):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cinelle Menu Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playing a movie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie URL:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open URLs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movie URLs, one a line:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QTUnableToOpenFileError</source>
        <extracomment>Alert title. %@: the file name.</extracomment>
        <translation>“%@” cannot be opened.</translation>
    </message>
    <message>
        <source>QTUnableToPlayFileError</source>
        <extracomment>Alert title. %@: the file name.</extracomment>
        <translation>“%@” may not play correctly.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NoPlayableMoviesInListMessage</source>
        <translation>No playable movies</translation>
    </message>
    <message>
        <source>NoPlayableMoviesInListDetails</source>
        <translation>None of the files could be opened as a movie. Would you like to choose others?</translation>
    </message>
    <message>
        <source>Loop: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@, embedded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unicode (UTF-8)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unicode (UTF-16)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unicode (UTF-16BE)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unicode (UTF-16LE)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unicode (UTF-32)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unicode (UTF-32BE)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unicode (UTF-32LE)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unicode (UTF-7)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Western (ASCII)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Western (ISO Latin 1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Western (Windows Latin 1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Western (Mac OS Roman)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Western (ISO Latin 3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Western (ISO Latin 9)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Western (DOS Latin 1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latin-US (DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Central European (Windows Latin 2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Central European (ISO Latin 2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Central European (ISO Latin 4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Central European (DOS Latin 2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Central European (Mac OS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Romanian (ISO Latin 10)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cyrillic (Windows)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cyrillic (ISO 8859-5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cyrillic (KOI8-R)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ukrainian (KOI8-U)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cyrillic (DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Russian (DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cyrillic (Mac OS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ukrainian (Mac OS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Greek (Windows)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Greek (ISO 8859-7)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Greek (DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Greek (DOS Greek 2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turkish (Windows Latin 5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turkish (ISO Latin 5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turkish (DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Icelandic (Mac OS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nordic (ISO Latin 6)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Celtic (ISO Latin 8)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Baltic (Windows)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Baltic (ISO Latin 7)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Baltic (DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hebrew (Windows)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hebrew (ISO 8859-8)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hebrew (DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arabic (Windows)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arabic (ISO 8859-6)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arabic (DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thai (Windows, DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thai (ISO 8859-11)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vietnamese (Windows)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vietnamese (VISCII)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Japanese (Shift JIS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Japanese (EUC)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Japanese (ISO 2022-JP)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simplified Chinese (GB 18030)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simplified Chinese (Windows, DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simplified Chinese (GB 2312)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simplified Chinese (ISO 2022-CN)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traditional Chinese (Big 5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traditional Chinese (Big 5 HKSCS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traditional Chinese (Windows, DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traditional Chinese (EUC)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Korean (EUC)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Korean (Windows, DOS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Korean (Windows Johab)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Korean (ISO 2022-KR)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle Delay: %@ s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OpenFailedNotFound</source>
        <translation>The file is not there: it may have been moved, renamed or deleted, or its drive is not connected.</translation>
    </message>
    <message>
        <source>OpenFailedNotReadable</source>
        <translation>The file cannot be read: you are not allowed to read it.</translation>
    </message>
    <message>
        <source>OpenFailedNotAMovie</source>
        <translation>It is not a movie this player can play.</translation>
    </message>
    <message>
        <source>OpenFailedNoAnswer</source>
        <translation>The server refused the connection or did not answer.</translation>
    </message>
    <message>
        <source>OpenFailedServerNotFound</source>
        <translation>The server says it does not exist (404).</translation>
    </message>
    <message>
        <source>OpenFailedInvalidURL</source>
        <translation>The address is not a valid URL.</translation>
    </message>
    <message>
        <source>OpenFailedCannotPlay</source>
        <translation>The movie opened but cannot be played: it may be damaged or incomplete, or its server does not let it be read.</translation>
    </message>
    <message>
        <source>QTUnableToPlayFileReason</source>
        <translation>Part of the movie is damaged or in a form this player cannot decode. Open it anyway?</translation>
    </message>
    <message>
        <source>Only one screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: Fit Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: Largest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Looping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop One Movie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop the Playlist</source>
        <translation></translation>
    </message>
    <message>
        <source>Subtitles: %@ → %@ fps, %@ s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles: %@ s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No subtitles to synchronise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read the movie&apos;s sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Synchronising subtitles… %@ %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Synchronisation cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not find speech that matches these subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ (watched to %@)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Recent Movies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume movies where they were left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resumed at %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Synchronise to Speech</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make the folder %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chapter %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chapter %@: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed: %@×</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chapters: None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screenshot: No Picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screenshot failed: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screenshot: %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Chapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Faster</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slower</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Chapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Chapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Screenshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Screenshot with Subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %@</source>
        <translation></translation>
    </message>
    <message>
        <source>CommandLineUsage</source>
        <extracomment>The answer to &quot;cinelle --help&quot;: what the command takes, its options and main keys.</extracomment>
        <translation>Usage: cinelle [FILE|FOLDER|URL]...
Plays movies full screen, one after the other.

Files, folders (searched for movies to any depth) and URLs become the playlist.
While a player runs, starting cinelle again hands the files to it:
they replace its playlist (hold Alt to append).

  -h, --help     show this help and exit
  -v, --version  show the version and exit

Keys while playing: Space play/pause, Left/Right fast play, , and . jump,
Up/Down volume, Esc quits; F1 shows the Help panel with all of them.</translation>
    </message>
    <message>
        <source>cinelle: unknown option %@ (try --help)</source>
        <extracomment>%@ is the option as typed.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These subtitles run at another speed and cannot be corrected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These subtitles were made for %@ fps and cannot be corrected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OpenFailedNoMoviesInFolder</source>
        <translation>The folder holds no movies this player can play: it is empty, or nothing in it is a movie.</translation>
    </message>
</context>
</TS>
