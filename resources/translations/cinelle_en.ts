<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<!-- English texts of the keys that are names rather than sentences. Every other key is its own
     English text and needs no entry here. "%@" takes the file name, "%d" the error number; in
     NewVersionAvailableDetails "%1" takes the kind of build (Release or Beta), "%2" its version. -->
<context>
    <name>Localizable</name>
    <message>
        <source>QTUnableToOpenFileError</source>
        <translation>“%@” cannot be opened.</translation>
    </message>
    <message>
        <source>QTUnableToOpenFileDetails</source>
        <translation>The file is missing, cannot be read, or is not a movie this player can play (error %d).</translation>
    </message>
    <message>
        <source>QTUnableToPlayFileError</source>
        <translation>“%@” may not play correctly.</translation>
    </message>
    <message>
        <source>QTUnableToPlayFileDetails</source>
        <translation>Part of the movie is damaged or in a form this player cannot decode (error %d). Open it anyway?</translation>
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
        <source>YouHaveLatestVersionMessage</source>
        <translation>Cinelle is up to date</translation>
    </message>
    <message>
        <source>YouHaveLatestVersionDetails</source>
        <translation>There is no newer build of Cinelle than the one you are using.</translation>
    </message>
    <message>
        <source>NewVersionAvailableMessage</source>
        <translation>A new version of Cinelle is available</translation>
    </message>
    <message>
        <source>NewVersionAvailableDetails</source>
        <translation>The latest %1 is version %2. Would you like to download it now?</translation>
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
        <source>ConfigureCheckForNewVersionMessage</source>
        <translation>Check for new versions?</translation>
    </message>
    <message>
        <source>ConfigureCheckForNewVersionDetails</source>
        <translation>Cinelle can look for a newer build once a week when it starts, by downloading a small file from its download site. You can change this in the preferences at any time.</translation>
    </message>
    <message>
        <source>AskDonationMessage</source>
        <translation>Do you enjoy Cinelle?</translation>
    </message>
    <message>
        <source>AskDonationDetails</source>
        <translation>Cinelle is free. If you find it useful, a donation helps keep it going. Would you like to open the donation page?</translation>
    </message>
</context>
</TS>
