<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Localizable</name>
    <message>
        <source>Cinelle Help</source>
        <translation>Cinelle-Hilfe</translation>
    </message>
    <message>
        <source>Drop movies here, or press Ctrl+O to open them</source>
        <translation>Filme hierher ziehen oder Strg+O drücken, um sie zu öffnen</translation>
    </message>
    <message>
        <source>ConfigureCheckForNewVersionMessage</source>
        <translation>Nach neuen Versionen suchen?</translation>
    </message>
    <message>
        <source>ConfigureCheckForNewVersionDetails</source>
        <translation>Cinelle kann beim Start einmal pro Woche nach einer neueren Version suchen, indem es eine kleine Datei von seiner Download-Seite lädt. Sie können dies jederzeit in den Einstellungen ändern.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>AskDonationMessage</source>
        <translation>Gefällt Ihnen Cinelle?</translation>
    </message>
    <message>
        <source>AskDonationDetails</source>
        <translation>Cinelle ist kostenlos. Wenn Sie es nützlich finden, hilft eine Spende, es weiterzuentwickeln. Möchten Sie die Spendenseite öffnen?</translation>
    </message>
    <message>
        <source>Donate...</source>
        <translation>Spenden...</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>About Cinelle</source>
        <translation>Über Cinelle</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Nach Updates suchen...</translation>
    </message>
    <message>
        <source>Quit Cinelle</source>
        <translation>Cinelle beenden</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Open URL...</source>
        <translation>URL öffnen...</translation>
    </message>
    <message>
        <source>Open URLs...</source>
        <translation>URLs öffnen...</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Fast Forward</source>
        <translation>Schneller Vorlauf</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>Schneller Rücklauf</translation>
    </message>
    <message>
        <source>Jump Forward</source>
        <translation>Vorspringen</translation>
    </message>
    <message>
        <source>Jump Backward</source>
        <translation>Zurückspringen</translation>
    </message>
    <message>
        <source>Go to Beginning</source>
        <translation>Zum Anfang</translation>
    </message>
    <message>
        <source>Go to End</source>
        <translation>Zum Ende</translation>
    </message>
    <message>
        <source>Next Movie</source>
        <translation>Nächster Film</translation>
    </message>
    <message>
        <source>Previous Movie</source>
        <translation>Vorheriger Film</translation>
    </message>
    <message>
        <source>Half Size</source>
        <translation>Halbe Größe</translation>
    </message>
    <message>
        <source>Normal Size</source>
        <translation>Normale Größe</translation>
    </message>
    <message>
        <source>Double Size</source>
        <translation>Doppelte Größe</translation>
    </message>
    <message>
        <source>Fit Screen</source>
        <translation>An Bildschirm anpassen</translation>
    </message>
    <message>
        <source>Fit Width</source>
        <translation>An Breite anpassen</translation>
    </message>
    <message>
        <source>Fit Height</source>
        <translation>An Höhe anpassen</translation>
    </message>
    <message>
        <source>Controller Bar</source>
        <translation>Steuerleiste</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Volume Up</source>
        <translation>Lauter</translation>
    </message>
    <message>
        <source>Volume Down</source>
        <translation>Leiser</translation>
    </message>
    <message>
        <source>Full Volume</source>
        <translation>Volle Lautstärke</translation>
    </message>
    <message>
        <source>Silence</source>
        <translation>Lautlos</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stummschalten</translation>
    </message>
    <message>
        <source>Cinelle %1
A full-screen movie player.</source>
        <translation>Cinelle %1
Ein Filmplayer für den Vollbildschirm.</translation>
    </message>
    <message>
        <source>Cinelle</source>
        <translation>Cinelle</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Movie</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Wiedergabeliste</translation>
    </message>
    <message>
        <source>Subtitles Style</source>
        <translation>Untertitelstil</translation>
    </message>
    <message>
        <source>Feedback Style</source>
        <translation>Stil der Meldungen</translation>
    </message>
    <message>
        <source>On-Screen Display Style</source>
        <translation>Stil der Bildschirmanzeige</translation>
    </message>
    <message>
        <source>Full-Screen Window Style</source>
        <translation>Stil des Vollbildfensters</translation>
    </message>
    <message>
        <source>Cinelle Preferences</source>
        <translation>Cinelle-Einstellungen</translation>
    </message>
    <message>
        <source>Overlays</source>
        <translation>Einblendungen</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Load subtitles found beside the movie</source>
        <translation>Untertitel neben dem Film laden</translation>
    </message>
    <message>
        <source>Also look in Subs folders, other releases&apos; names and archives</source>
        <translation>Auch in Subs-Ordnern, Namen anderer Fassungen und Archiven suchen</translation>
    </message>
    <message>
        <source>Movie size:</source>
        <translation>Filmgröße:</translation>
    </message>
    <message>
        <source>Show the controller bar</source>
        <translation>Steuerleiste anzeigen</translation>
    </message>
    <message>
        <source>Jump interval (sec.):</source>
        <translation>Sprungweite (Sek.):</translation>
    </message>
    <message>
        <source>Remember the volume</source>
        <translation>Lautstärke merken</translation>
    </message>
    <message>
        <source>Hide the player while another application is active</source>
        <translation>Player ausblenden, solange ein anderes Programm aktiv ist</translation>
    </message>
    <message>
        <source>Pause while the player is in the background</source>
        <translation>Pausieren, solange der Player im Hintergrund ist</translation>
    </message>
    <message>
        <source>Window level:</source>
        <translation>Fensterebene:</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Floating</source>
        <translation>Schwebend</translation>
    </message>
    <message>
        <source>Above Everything</source>
        <translation>Über allem</translation>
    </message>
    <message>
        <source>When started without files</source>
        <translation>Beim Start ohne Dateien</translation>
    </message>
    <message>
        <source>Resume the last playlist</source>
        <translation>Letzte Wiedergabeliste fortsetzen</translation>
    </message>
    <message>
        <source>Show the Open panel</source>
        <translation>Öffnen-Dialog anzeigen</translation>
    </message>
    <message>
        <source>Do nothing</source>
        <translation>Nichts tun</translation>
    </message>
    <message>
        <source>Order of the playlist</source>
        <translation>Reihenfolge der Wiedergabeliste</translation>
    </message>
    <message>
        <source>As opened</source>
        <translation>Wie geöffnet</translation>
    </message>
    <message>
        <source>Sorted by name</source>
        <translation>Nach Namen sortiert</translation>
    </message>
    <message>
        <source>Shuffled</source>
        <translation>Zufällig</translation>
    </message>
    <message>
        <source>Compare numbers by their value</source>
        <translation>Zahlen nach ihrem Wert vergleichen</translation>
    </message>
    <message>
        <source>Compare whole paths</source>
        <translation>Ganze Pfade vergleichen</translation>
    </message>
    <message>
        <source>Compare file names only</source>
        <translation>Nur Dateinamen vergleichen</translation>
    </message>
    <message>
        <source>Start playing when a playlist is opened</source>
        <translation>Wiedergabe beim Öffnen einer Wiedergabeliste starten</translation>
    </message>
    <message>
        <source>Go on to the next movie</source>
        <translation>Mit dem nächsten Film fortfahren</translation>
    </message>
    <message>
        <source>Quit at the end of the playlist</source>
        <translation>Am Ende der Wiedergabeliste beenden</translation>
    </message>
    <message>
        <source>Looping:</source>
        <translation>Wiederholen:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>One</source>
        <translation>Einzeln</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Show subtitles</source>
        <translation>Untertitel anzeigen</translation>
    </message>
    <message>
        <source>Encoding:</source>
        <translation>Zeichenkodierung:</translation>
    </message>
    <message>
        <source>Frame rate:</source>
        <translation>Bildrate:</translation>
    </message>
    <message>
        <source>The movie&apos;s</source>
        <translation>Die des Films</translation>
    </message>
    <message>
        <source>23.976</source>
        <translation>23,976</translation>
    </message>
    <message>
        <source>24</source>
        <translation>24</translation>
    </message>
    <message>
        <source>25</source>
        <translation>25</translation>
    </message>
    <message>
        <source>29.97</source>
        <translation>29,97</translation>
    </message>
    <message>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <source>Subtitles Style...</source>
        <translation>Untertitelstil...</translation>
    </message>
    <message>
        <source>Smallest text size:</source>
        <translation>Kleinste Schriftgröße:</translation>
    </message>
    <message>
        <source>Show feedback for every command</source>
        <translation>Bei jedem Befehl eine Meldung anzeigen</translation>
    </message>
    <message>
        <source>Feedback Style...</source>
        <translation>Stil der Meldungen...</translation>
    </message>
    <message>
        <source>Remember what the on-screen display shows</source>
        <translation>Inhalt der Bildschirmanzeige merken</translation>
    </message>
    <message>
        <source>On-Screen Display Style...</source>
        <translation>Stil der Bildschirmanzeige...</translation>
    </message>
    <message>
        <source>Full-Screen Window Style...</source>
        <translation>Stil des Vollbildfensters...</translation>
    </message>
    <message>
        <source>Hide the cursor after:</source>
        <translation>Mauszeiger ausblenden nach:</translation>
    </message>
    <message>
        <source>Write a trace to the system log</source>
        <translation>Ablaufprotokoll ins Systemprotokoll schreiben</translation>
    </message>
    <message>
        <source>Check for a newer version</source>
        <translation>Nach einer neueren Version suchen</translation>
    </message>
    <message>
        <source>How often:</source>
        <translation>Wie oft:</translation>
    </message>
    <message>
        <source>At every launch</source>
        <translation>Bei jedem Start</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Monatlich</translation>
    </message>
    <message>
        <source>Include beta versions</source>
        <translation>Beta-Versionen einbeziehen</translation>
    </message>
    <message>
        <source>Last checked:</source>
        <translation>Zuletzt geprüft:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>Jetzt prüfen</translation>
    </message>
    <message>
        <source>More Encodings</source>
        <translation>Weitere Kodierungen</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>%d sec.</source>
        <translation>%d Sek.</translation>
    </message>
    <message>
        <source>Checking now...</source>
        <translation>Wird geprüft...</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Release</source>
        <translation>stabil</translation>
    </message>
    <message>
        <source>CheckNewVersionFailedMessage</source>
        <translation>Suche nach einer neuen Version nicht möglich</translation>
    </message>
    <message>
        <source>CheckNewVersionFailedDetails</source>
        <translation>Keine der Download-Seiten war erreichbar. Prüfen Sie Ihre Netzwerkverbindung und versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>YouHaveLatestVersionMessage</source>
        <translation>Cinelle ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>YouHaveLatestVersionDetails</source>
        <translation>Es gibt keine neuere Version von Cinelle als die, die Sie verwenden.</translation>
    </message>
    <message>
        <source>Newer %@ version %@ available</source>
        <extracomment>Status line. %1 (%@): the kind of build, &quot;Beta&quot; or &quot;Release&quot;; %2 (%@): its version.</extracomment>
        <translation>Neuere Version %2 (%1) verfügbar</translation>
    </message>
    <message>
        <source>NewVersionAvailableMessage</source>
        <translation>Eine neue Version von Cinelle ist verfügbar</translation>
    </message>
    <message>
        <source>NewVersionAvailableDetails</source>
        <extracomment>%1: the kind of build, &quot;Beta&quot; or &quot;Release&quot;; %2: its version.</extracomment>
        <translation>Die neueste Version (%1) ist %2. Möchten Sie sie jetzt herunterladen?</translation>
    </message>
    <message>
        <source>Download Now...</source>
        <translation>Jetzt herunterladen...</translation>
    </message>
    <message>
        <source>Skip Version</source>
        <translation>Version überspringen</translation>
    </message>
    <message>
        <source>Jump Backward %d s</source>
        <translation>%d s zurück</translation>
    </message>
    <message>
        <source>Jump Forward %d s</source>
        <translation>%d s vor</translation>
    </message>
    <message>
        <source>Fast Forward x%d</source>
        <translation>Vorlauf x%d</translation>
    </message>
    <message>
        <source>Fast Rewind x%d</source>
        <translation>Rücklauf x%d</translation>
    </message>
    <message>
        <source>Movie: Play</source>
        <translation>Film: Wiedergabe</translation>
    </message>
    <message>
        <source>Movie: Pause</source>
        <translation>Film: Pause</translation>
    </message>
    <message>
        <source>Step Forward</source>
        <translation>Einzelbild vor</translation>
    </message>
    <message>
        <source>Step Backward</source>
        <translation>Einzelbild zurück</translation>
    </message>
    <message>
        <source>Movie: End</source>
        <translation>Film: Ende</translation>
    </message>
    <message>
        <source>Movie: Beginning</source>
        <translation>Film: Anfang</translation>
    </message>
    <message>
        <source>Next: %@</source>
        <translation>Nächster: %@</translation>
    </message>
    <message>
        <source>Previous: %@</source>
        <translation>Vorheriger: %@</translation>
    </message>
    <message>
        <source>Screen: Next</source>
        <translation>Bildschirm: nächster</translation>
    </message>
    <message>
        <source>Screen: Previous</source>
        <translation>Bildschirm: vorheriger</translation>
    </message>
    <message>
        <source>Sleep</source>
        <translation>Ruhezustand</translation>
    </message>
    <message>
        <source>Sleep is not available</source>
        <translation>Ruhezustand nicht verfügbar</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Size: Half</source>
        <translation>Größe: halb</translation>
    </message>
    <message>
        <source>Size: Normal</source>
        <translation>Größe: normal</translation>
    </message>
    <message>
        <source>Size: Double</source>
        <translation>Größe: doppelt</translation>
    </message>
    <message>
        <source>Size: Fit Width</source>
        <translation>Größe: an Breite</translation>
    </message>
    <message>
        <source>Size: Fit Height</source>
        <translation>Größe: an Höhe</translation>
    </message>
    <message>
        <source>Size: Bigger</source>
        <translation>Größe: größer</translation>
    </message>
    <message>
        <source>Size: Smaller</source>
        <translation>Größe: kleiner</translation>
    </message>
    <message>
        <source>Controller: On</source>
        <translation>Steuerleiste: ein</translation>
    </message>
    <message>
        <source>Controller: Off</source>
        <translation>Steuerleiste: aus</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Time: %@/%@</source>
        <translation>Zeit: %@/%@</translation>
    </message>
    <message>
        <source>Movie: %@</source>
        <translation>Film: %@</translation>
    </message>
    <message>
        <source>Text Color:</source>
        <translation>Textfarbe:</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Schrift:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Shadow Color:</source>
        <translation>Schattenfarbe:</translation>
    </message>
    <message>
        <source>Blur Radius:</source>
        <translation>Weichzeichnungsradius:</translation>
    </message>
    <message>
        <source>Offset X:</source>
        <translation>Versatz X:</translation>
    </message>
    <message>
        <source>Offset Y:</source>
        <translation>Versatz Y:</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Background Color:</source>
        <translation>Hintergrundfarbe:</translation>
    </message>
    <message>
        <source>Rounded Corners</source>
        <translation>Abgerundete Ecken</translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation>Radius:</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Frame Width:</source>
        <translation>Rahmenbreite:</translation>
    </message>
    <message>
        <source>Vertical Alignment:</source>
        <translation>Vertikale Ausrichtung:</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Horizontal Alignment:</source>
        <translation>Horizontale Ausrichtung:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Fade In (sec.):</source>
        <translation>Einblenden (Sek.):</translation>
    </message>
    <message>
        <source>Fade Out (sec.):</source>
        <translation>Ausblenden (Sek.):</translation>
    </message>
    <message>
        <source>Stay Up (sec.):</source>
        <translation>Anzeigedauer (Sek.):</translation>
    </message>
    <message>
        <source>Hidden Opacity (%):</source>
        <translation>Deckkraft ausgeblendet (%):</translation>
    </message>
    <message>
        <source>Shown Opacity (%):</source>
        <translation>Deckkraft eingeblendet (%):</translation>
    </message>
    <message>
        <source>Cinelle Menu Bar</source>
        <translation>Cinelle-Menüleiste</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>Filme</translation>
    </message>
    <message>
        <source>Playing a movie</source>
        <translation>Ein Film wird abgespielt</translation>
    </message>
    <message>
        <source>Muted</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Volume: %@</source>
        <translation>Lautstärke: %@</translation>
    </message>
    <message>
        <source>Mute: %@</source>
        <translation>Stumm: %@</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Track %@</source>
        <translation>Spur %@</translation>
    </message>
    <message>
        <source>Audio: %@</source>
        <translation>Audio: %@</translation>
    </message>
    <message>
        <source>Open URL</source>
        <translation>URL öffnen</translation>
    </message>
    <message>
        <source>Movie URL:</source>
        <translation>Film-URL:</translation>
    </message>
    <message>
        <source>Open URLs</source>
        <translation>URLs öffnen</translation>
    </message>
    <message>
        <source>Movie URLs, one a line:</source>
        <translation>Film-URLs, eine pro Zeile:</translation>
    </message>
    <message>
        <source>QTUnableToOpenFileError</source>
        <extracomment>Alert title. %@: the file name.</extracomment>
        <translation>„%@“ kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>QTUnableToPlayFileError</source>
        <extracomment>Alert title. %@: the file name.</extracomment>
        <translation>„%@“ wird möglicherweise nicht richtig abgespielt.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortfahren</translation>
    </message>
    <message>
        <source>NoPlayableMoviesInListMessage</source>
        <translation>Keine abspielbaren Filme</translation>
    </message>
    <message>
        <source>NoPlayableMoviesInListDetails</source>
        <translation>Keine der Dateien ließ sich als Film öffnen. Möchten Sie andere auswählen?</translation>
    </message>
    <message>
        <source>Loop: %@</source>
        <translation>Wiederholen: %@</translation>
    </message>
    <message>
        <source>Forced</source>
        <translation>Erzwungen</translation>
    </message>
    <message>
        <source>%@, embedded</source>
        <translation>%@, eingebettet</translation>
    </message>
    <message>
        <source>Unicode (UTF-8)</source>
        <translation>Unicode (UTF-8)</translation>
    </message>
    <message>
        <source>Unicode (UTF-16)</source>
        <translation>Unicode (UTF-16)</translation>
    </message>
    <message>
        <source>Unicode (UTF-16BE)</source>
        <translation>Unicode (UTF-16BE)</translation>
    </message>
    <message>
        <source>Unicode (UTF-16LE)</source>
        <translation>Unicode (UTF-16LE)</translation>
    </message>
    <message>
        <source>Unicode (UTF-32)</source>
        <translation>Unicode (UTF-32)</translation>
    </message>
    <message>
        <source>Unicode (UTF-32BE)</source>
        <translation>Unicode (UTF-32BE)</translation>
    </message>
    <message>
        <source>Unicode (UTF-32LE)</source>
        <translation>Unicode (UTF-32LE)</translation>
    </message>
    <message>
        <source>Unicode (UTF-7)</source>
        <translation>Unicode (UTF-7)</translation>
    </message>
    <message>
        <source>Western (ASCII)</source>
        <translation>Westeuropäisch (ASCII)</translation>
    </message>
    <message>
        <source>Western (ISO Latin 1)</source>
        <translation>Westeuropäisch (ISO Latin 1)</translation>
    </message>
    <message>
        <source>Western (Windows Latin 1)</source>
        <translation>Westeuropäisch (Windows Latin 1)</translation>
    </message>
    <message>
        <source>Western (Mac OS Roman)</source>
        <translation>Westeuropäisch (Mac OS Roman)</translation>
    </message>
    <message>
        <source>Western (ISO Latin 3)</source>
        <translation>Westeuropäisch (ISO Latin 3)</translation>
    </message>
    <message>
        <source>Western (ISO Latin 9)</source>
        <translation>Westeuropäisch (ISO Latin 9)</translation>
    </message>
    <message>
        <source>Western (DOS Latin 1)</source>
        <translation>Westeuropäisch (DOS Latin 1)</translation>
    </message>
    <message>
        <source>Latin-US (DOS)</source>
        <translation>Latin-US (DOS)</translation>
    </message>
    <message>
        <source>Central European (Windows Latin 2)</source>
        <translation>Mitteleuropäisch (Windows Latin 2)</translation>
    </message>
    <message>
        <source>Central European (ISO Latin 2)</source>
        <translation>Mitteleuropäisch (ISO Latin 2)</translation>
    </message>
    <message>
        <source>Central European (ISO Latin 4)</source>
        <translation>Mitteleuropäisch (ISO Latin 4)</translation>
    </message>
    <message>
        <source>Central European (DOS Latin 2)</source>
        <translation>Mitteleuropäisch (DOS Latin 2)</translation>
    </message>
    <message>
        <source>Central European (Mac OS)</source>
        <translation>Mitteleuropäisch (Mac OS)</translation>
    </message>
    <message>
        <source>Romanian (ISO Latin 10)</source>
        <translation>Rumänisch (ISO Latin 10)</translation>
    </message>
    <message>
        <source>Cyrillic (Windows)</source>
        <translation>Kyrillisch (Windows)</translation>
    </message>
    <message>
        <source>Cyrillic (ISO 8859-5)</source>
        <translation>Kyrillisch (ISO 8859-5)</translation>
    </message>
    <message>
        <source>Cyrillic (KOI8-R)</source>
        <translation>Kyrillisch (KOI8-R)</translation>
    </message>
    <message>
        <source>Ukrainian (KOI8-U)</source>
        <translation>Ukrainisch (KOI8-U)</translation>
    </message>
    <message>
        <source>Cyrillic (DOS)</source>
        <translation>Kyrillisch (DOS)</translation>
    </message>
    <message>
        <source>Russian (DOS)</source>
        <translation>Russisch (DOS)</translation>
    </message>
    <message>
        <source>Cyrillic (Mac OS)</source>
        <translation>Kyrillisch (Mac OS)</translation>
    </message>
    <message>
        <source>Ukrainian (Mac OS)</source>
        <translation>Ukrainisch (Mac OS)</translation>
    </message>
    <message>
        <source>Greek (Windows)</source>
        <translation>Griechisch (Windows)</translation>
    </message>
    <message>
        <source>Greek (ISO 8859-7)</source>
        <translation>Griechisch (ISO 8859-7)</translation>
    </message>
    <message>
        <source>Greek (DOS)</source>
        <translation>Griechisch (DOS)</translation>
    </message>
    <message>
        <source>Greek (DOS Greek 2)</source>
        <translation>Griechisch (DOS Greek 2)</translation>
    </message>
    <message>
        <source>Turkish (Windows Latin 5)</source>
        <translation>Türkisch (Windows Latin 5)</translation>
    </message>
    <message>
        <source>Turkish (ISO Latin 5)</source>
        <translation>Türkisch (ISO Latin 5)</translation>
    </message>
    <message>
        <source>Turkish (DOS)</source>
        <translation>Türkisch (DOS)</translation>
    </message>
    <message>
        <source>Icelandic (Mac OS)</source>
        <translation>Isländisch (Mac OS)</translation>
    </message>
    <message>
        <source>Nordic (ISO Latin 6)</source>
        <translation>Nordisch (ISO Latin 6)</translation>
    </message>
    <message>
        <source>Celtic (ISO Latin 8)</source>
        <translation>Keltisch (ISO Latin 8)</translation>
    </message>
    <message>
        <source>Baltic (Windows)</source>
        <translation>Baltisch (Windows)</translation>
    </message>
    <message>
        <source>Baltic (ISO Latin 7)</source>
        <translation>Baltisch (ISO Latin 7)</translation>
    </message>
    <message>
        <source>Baltic (DOS)</source>
        <translation>Baltisch (DOS)</translation>
    </message>
    <message>
        <source>Hebrew (Windows)</source>
        <translation>Hebräisch (Windows)</translation>
    </message>
    <message>
        <source>Hebrew (ISO 8859-8)</source>
        <translation>Hebräisch (ISO 8859-8)</translation>
    </message>
    <message>
        <source>Hebrew (DOS)</source>
        <translation>Hebräisch (DOS)</translation>
    </message>
    <message>
        <source>Arabic (Windows)</source>
        <translation>Arabisch (Windows)</translation>
    </message>
    <message>
        <source>Arabic (ISO 8859-6)</source>
        <translation>Arabisch (ISO 8859-6)</translation>
    </message>
    <message>
        <source>Arabic (DOS)</source>
        <translation>Arabisch (DOS)</translation>
    </message>
    <message>
        <source>Thai (Windows, DOS)</source>
        <translation>Thailändisch (Windows, DOS)</translation>
    </message>
    <message>
        <source>Thai (ISO 8859-11)</source>
        <translation>Thailändisch (ISO 8859-11)</translation>
    </message>
    <message>
        <source>Vietnamese (Windows)</source>
        <translation>Vietnamesisch (Windows)</translation>
    </message>
    <message>
        <source>Vietnamese (VISCII)</source>
        <translation>Vietnamesisch (VISCII)</translation>
    </message>
    <message>
        <source>Japanese (Shift JIS)</source>
        <translation>Japanisch (Shift JIS)</translation>
    </message>
    <message>
        <source>Japanese (EUC)</source>
        <translation>Japanisch (EUC)</translation>
    </message>
    <message>
        <source>Japanese (ISO 2022-JP)</source>
        <translation>Japanisch (ISO 2022-JP)</translation>
    </message>
    <message>
        <source>Simplified Chinese (GB 18030)</source>
        <translation>Vereinfachtes Chinesisch (GB 18030)</translation>
    </message>
    <message>
        <source>Simplified Chinese (Windows, DOS)</source>
        <translation>Vereinfachtes Chinesisch (Windows, DOS)</translation>
    </message>
    <message>
        <source>Simplified Chinese (GB 2312)</source>
        <translation>Vereinfachtes Chinesisch (GB 2312)</translation>
    </message>
    <message>
        <source>Simplified Chinese (ISO 2022-CN)</source>
        <translation>Vereinfachtes Chinesisch (ISO 2022-CN)</translation>
    </message>
    <message>
        <source>Traditional Chinese (Big 5)</source>
        <translation>Traditionelles Chinesisch (Big 5)</translation>
    </message>
    <message>
        <source>Traditional Chinese (Big 5 HKSCS)</source>
        <translation>Traditionelles Chinesisch (Big 5 HKSCS)</translation>
    </message>
    <message>
        <source>Traditional Chinese (Windows, DOS)</source>
        <translation>Traditionelles Chinesisch (Windows, DOS)</translation>
    </message>
    <message>
        <source>Traditional Chinese (EUC)</source>
        <translation>Traditionelles Chinesisch (EUC)</translation>
    </message>
    <message>
        <source>Korean (EUC)</source>
        <translation>Koreanisch (EUC)</translation>
    </message>
    <message>
        <source>Korean (Windows, DOS)</source>
        <translation>Koreanisch (Windows, DOS)</translation>
    </message>
    <message>
        <source>Korean (Windows Johab)</source>
        <translation>Koreanisch (Windows Johab)</translation>
    </message>
    <message>
        <source>Korean (ISO 2022-KR)</source>
        <translation>Koreanisch (ISO 2022-KR)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Subtitle Delay: %@ s</source>
        <translation>Untertitelversatz: %@ s</translation>
    </message>
    <message>
        <source>Subtitles: %@</source>
        <translation>Untertitel: %@</translation>
    </message>
    <message>
        <source>OpenFailedNotFound</source>
        <translation>Die Datei ist nicht da: Sie wurde vielleicht verschoben, umbenannt oder gelöscht, oder ihr Laufwerk ist nicht angeschlossen.</translation>
    </message>
    <message>
        <source>OpenFailedNotReadable</source>
        <translation>Die Datei kann nicht gelesen werden: Sie dürfen sie nicht lesen.</translation>
    </message>
    <message>
        <source>OpenFailedNotAMovie</source>
        <translation>Das ist kein Film, den dieser Player abspielen kann.</translation>
    </message>
    <message>
        <source>OpenFailedNoAnswer</source>
        <translation>Der Server hat die Verbindung abgelehnt oder nicht geantwortet.</translation>
    </message>
    <message>
        <source>OpenFailedServerNotFound</source>
        <translation>Der Server meldet, dass es ihn nicht gibt (404).</translation>
    </message>
    <message>
        <source>OpenFailedInvalidURL</source>
        <translation>Die Adresse ist keine gültige URL.</translation>
    </message>
    <message>
        <source>OpenFailedCannotPlay</source>
        <translation>Der Film wurde geöffnet, kann aber nicht abgespielt werden: Er ist vielleicht beschädigt oder unvollständig, oder sein Server lässt ihn nicht lesen.</translation>
    </message>
    <message>
        <source>QTUnableToPlayFileReason</source>
        <translation>Ein Teil des Films ist beschädigt oder liegt in einem Format vor, das dieser Player nicht dekodieren kann. Trotzdem öffnen?</translation>
    </message>
    <message>
        <source>Only one screen</source>
        <translation>Nur ein Bildschirm</translation>
    </message>
    <message>
        <source>Size: Fit Screen</source>
        <translation>Größe: an Bildschirm anpassen</translation>
    </message>
    <message>
        <source>Size: Largest</source>
        <translation>Größe: größtmöglich</translation>
    </message>
    <message>
        <source>No Looping</source>
        <translation>Keine Wiederholung</translation>
    </message>
    <message>
        <source>Loop One Movie</source>
        <translation>Einen Film wiederholen</translation>
    </message>
    <message>
        <source>Loop the Playlist</source>
        <translation>Die Wiedergabeliste wiederholen</translation>
    </message>
    <message>
        <source>Subtitles: %@ → %@ fps, %@ s</source>
        <translation>Untertitel: %@ → %@ B/s, %@ s</translation>
    </message>
    <message>
        <source>Subtitles: %@ s</source>
        <translation>Untertitel: %@ s</translation>
    </message>
    <message>
        <source>No subtitles to synchronise</source>
        <translation>Keine Untertitel zum Synchronisieren</translation>
    </message>
    <message>
        <source>Could not read the movie&apos;s sound</source>
        <translation>Der Ton des Films kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Synchronising subtitles… %@ %</source>
        <translation>Untertitel werden synchronisiert… %@ %</translation>
    </message>
    <message>
        <source>Synchronisation cancelled</source>
        <translation>Synchronisierung abgebrochen</translation>
    </message>
    <message>
        <source>Could not find speech that matches these subtitles</source>
        <translation>Keine Sprache gefunden, die zu diesen Untertiteln passt</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>%@ (watched to %@)</source>
        <translation>%@ (zu %@ gesehen)</translation>
    </message>
    <message>
        <source>No Recent Movies</source>
        <translation>Keine zuletzt gesehenen Filme</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Menü leeren</translation>
    </message>
    <message>
        <source>Resume movies where they were left</source>
        <translation>Filme dort fortsetzen, wo sie verlassen wurden</translation>
    </message>
    <message>
        <source>Resumed at %@</source>
        <translation>Fortgesetzt bei %@</translation>
    </message>
    <message>
        <source>Synchronise to Speech</source>
        <translation>Mit der Sprache synchronisieren</translation>
    </message>
    <message>
        <source>no picture</source>
        <translation>kein Bild</translation>
    </message>
    <message>
        <source>cannot make the folder %@</source>
        <translation>der Ordner %@ kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Chapter %@</source>
        <translation>Kapitel %@</translation>
    </message>
    <message>
        <source>Chapter %@: %@</source>
        <translation>Kapitel %@: %@</translation>
    </message>
    <message>
        <source>Speed: %@×</source>
        <translation>Tempo: %@×</translation>
    </message>
    <message>
        <source>Chapters: None</source>
        <translation>Kapitel: keine</translation>
    </message>
    <message>
        <source>Screenshot: No Picture</source>
        <translation>Bildschirmfoto: kein Bild</translation>
    </message>
    <message>
        <source>subtitles</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Screenshot failed: %@</source>
        <translation>Bildschirmfoto fehlgeschlagen: %@</translation>
    </message>
    <message>
        <source>Screenshot: %@</source>
        <translation>Bildschirmfoto: %@</translation>
    </message>
    <message>
        <source>No Chapters</source>
        <translation>Keine Kapitel</translation>
    </message>
    <message>
        <source>Faster</source>
        <translation>Schneller</translation>
    </message>
    <message>
        <source>Slower</source>
        <translation>Langsamer</translation>
    </message>
    <message>
        <source>Normal Speed</source>
        <translation>Normales Tempo</translation>
    </message>
    <message>
        <source>Next Chapter</source>
        <translation>Nächstes Kapitel</translation>
    </message>
    <message>
        <source>Previous Chapter</source>
        <translation>Vorheriges Kapitel</translation>
    </message>
    <message>
        <source>Save Screenshot</source>
        <translation>Bildschirmfoto sichern</translation>
    </message>
    <message>
        <source>Save Screenshot with Subtitles</source>
        <translation>Bildschirmfoto mit Untertiteln sichern</translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation>Kapitel</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>cannot write %@</source>
        <translation>%@ kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>CommandLineUsage</source>
        <extracomment>The answer to &quot;cinelle --help&quot;: what the command takes, its options and main keys.</extracomment>
        <translation>Aufruf: cinelle [DATEI|ORDNER|URL]...
Spielt Filme im Vollbild, einen nach dem anderen.

Dateien, Ordner (in beliebiger Tiefe nach Filmen durchsucht) und URLs werden zur
Wiedergabeliste. Läuft bereits ein Player, übergibt ein weiterer Aufruf von cinelle
ihm die Dateien: Sie ersetzen seine Liste (Alt gedrückt halten zum Anhängen).

  -h, --help     diese Hilfe anzeigen und beenden
  -v, --version  die Version anzeigen und beenden

Tasten bei der Wiedergabe: Leertaste Wiedergabe/Pause, Links/Rechts schneller Lauf,
, und . Sprung, Oben/Unten Lautstärke, Esc beendet; F1 zeigt die Hilfe mit allen Tasten.</translation>
    </message>
    <message>
        <source>cinelle: unknown option %@ (try --help)</source>
        <extracomment>%@ is the option as typed.</extracomment>
        <translation>cinelle: unbekannte Option %@ (siehe --help)</translation>
    </message>
    <message>
        <source>These subtitles run at another speed and cannot be corrected</source>
        <translation>Diese Untertitel laufen mit einer anderen Geschwindigkeit und lassen sich nicht korrigieren</translation>
    </message>
    <message>
        <source>These subtitles were made for %@ fps and cannot be corrected</source>
        <translation>Diese Untertitel wurden für %@ fps erstellt und lassen sich nicht korrigieren</translation>
    </message>
    <message>
        <source>OpenFailedNoMoviesInFolder</source>
        <translation>Der Ordner enthält keine Filme, die dieser Player abspielen kann: Er ist leer, oder nichts darin ist ein Film.</translation>
    </message>
</context>
</TS>
