<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<!-- English texts of the keys that are names rather than sentences. Every other key is its own
     English text and needs no entry here. "%@" takes the file name, "%d" the error number. -->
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
</context>
</TS>
