<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>Localizable</name>
    <message>
        <source>Cinelle Help</source>
        <translation>Aide de Cinelle</translation>
    </message>
    <message>
        <source>Drop movies here, or press Ctrl+O to open them</source>
        <translation>Déposez des films ici, ou appuyez sur Ctrl+O pour les ouvrir</translation>
    </message>
    <message>
        <source>ConfigureCheckForNewVersionMessage</source>
        <translation>Rechercher les nouvelles versions&#xa0;?</translation>
    </message>
    <message>
        <source>ConfigureCheckForNewVersionDetails</source>
        <translation>Cinelle peut rechercher une version plus récente une fois par semaine au démarrage, en téléchargeant un petit fichier depuis son site de téléchargement. Vous pouvez modifier ce réglage à tout moment dans les préférences.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>AskDonationMessage</source>
        <translation>Vous aimez Cinelle&#xa0;?</translation>
    </message>
    <message>
        <source>AskDonationDetails</source>
        <translation>Cinelle est gratuit. Si vous le trouvez utile, un don aide à le faire vivre. Voulez-vous ouvrir la page des dons&#xa0;?</translation>
    </message>
    <message>
        <source>Donate...</source>
        <translation>Faire un don...</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>About Cinelle</source>
        <translation>À propos de Cinelle</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Préférences...</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Rechercher des mises à jour...</translation>
    </message>
    <message>
        <source>Quit Cinelle</source>
        <translation>Quitter Cinelle</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Ouvrir...</translation>
    </message>
    <message>
        <source>Open URL...</source>
        <translation>Ouvrir une URL...</translation>
    </message>
    <message>
        <source>Open URLs...</source>
        <translation>Ouvrir des URL...</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Fast Forward</source>
        <translation>Avance rapide</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>Retour rapide</translation>
    </message>
    <message>
        <source>Jump Forward</source>
        <translation>Sauter en avant</translation>
    </message>
    <message>
        <source>Jump Backward</source>
        <translation>Sauter en arrière</translation>
    </message>
    <message>
        <source>Go to Beginning</source>
        <translation>Aller au début</translation>
    </message>
    <message>
        <source>Go to End</source>
        <translation>Aller à la fin</translation>
    </message>
    <message>
        <source>Next Movie</source>
        <translation>Film suivant</translation>
    </message>
    <message>
        <source>Previous Movie</source>
        <translation>Film précédent</translation>
    </message>
    <message>
        <source>Half Size</source>
        <translation>Demi-taille</translation>
    </message>
    <message>
        <source>Normal Size</source>
        <translation>Taille normale</translation>
    </message>
    <message>
        <source>Double Size</source>
        <translation>Taille double</translation>
    </message>
    <message>
        <source>Fit Screen</source>
        <translation>Adapter à l&apos;écran</translation>
    </message>
    <message>
        <source>Fit Width</source>
        <translation>Adapter à la largeur</translation>
    </message>
    <message>
        <source>Fit Height</source>
        <translation>Adapter à la hauteur</translation>
    </message>
    <message>
        <source>Controller Bar</source>
        <translation>Barre de contrôle</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Volume Up</source>
        <translation>Augmenter le volume</translation>
    </message>
    <message>
        <source>Volume Down</source>
        <translation>Baisser le volume</translation>
    </message>
    <message>
        <source>Full Volume</source>
        <translation>Volume maximal</translation>
    </message>
    <message>
        <source>Silence</source>
        <translation>Silence</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Couper le son</translation>
    </message>
    <message>
        <source>Cinelle %1
A full-screen movie player.</source>
        <translation>Cinelle %1
Un lecteur de films en plein écran.</translation>
    </message>
    <message>
        <source>Cinelle</source>
        <translation>Cinelle</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Movie</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Sous-titres</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Liste de lecture</translation>
    </message>
    <message>
        <source>Subtitles Style</source>
        <translation>Style des sous-titres</translation>
    </message>
    <message>
        <source>Feedback Style</source>
        <translation>Style des messages</translation>
    </message>
    <message>
        <source>On-Screen Display Style</source>
        <translation>Style de l&apos;affichage à l&apos;écran</translation>
    </message>
    <message>
        <source>Full-Screen Window Style</source>
        <translation>Style de la fenêtre plein écran</translation>
    </message>
    <message>
        <source>Cinelle Preferences</source>
        <translation>Préférences de Cinelle</translation>
    </message>
    <message>
        <source>Overlays</source>
        <translation>Incrustations</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>Load subtitles found beside the movie</source>
        <translation>Charger les sous-titres trouvés à côté du film</translation>
    </message>
    <message>
        <source>Also look in Subs folders, other releases&apos; names and archives</source>
        <translation>Chercher aussi dans les dossiers Subs, les noms d&apos;autres versions et les archives</translation>
    </message>
    <message>
        <source>Movie size:</source>
        <translation>Taille du film&#xa0;:</translation>
    </message>
    <message>
        <source>Show the controller bar</source>
        <translation>Afficher la barre de contrôle</translation>
    </message>
    <message>
        <source>Jump interval (sec.):</source>
        <translation>Intervalle de saut (s)&#xa0;:</translation>
    </message>
    <message>
        <source>Remember the volume</source>
        <translation>Mémoriser le volume</translation>
    </message>
    <message>
        <source>Hide the player while another application is active</source>
        <translation>Masquer le lecteur quand une autre application est active</translation>
    </message>
    <message>
        <source>Pause while the player is in the background</source>
        <translation>Mettre en pause quand le lecteur est en arrière-plan</translation>
    </message>
    <message>
        <source>Window level:</source>
        <translation>Niveau de la fenêtre&#xa0;:</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Floating</source>
        <translation>Flottant</translation>
    </message>
    <message>
        <source>Above Everything</source>
        <translation>Au-dessus de tout</translation>
    </message>
    <message>
        <source>When started without files</source>
        <translation>Au démarrage sans fichiers</translation>
    </message>
    <message>
        <source>Resume the last playlist</source>
        <translation>Reprendre la dernière liste de lecture</translation>
    </message>
    <message>
        <source>Show the Open panel</source>
        <translation>Afficher la fenêtre d&apos;ouverture</translation>
    </message>
    <message>
        <source>Do nothing</source>
        <translation>Ne rien faire</translation>
    </message>
    <message>
        <source>Order of the playlist</source>
        <translation>Ordre de la liste de lecture</translation>
    </message>
    <message>
        <source>As opened</source>
        <translation>Dans l&apos;ordre d&apos;ouverture</translation>
    </message>
    <message>
        <source>Sorted by name</source>
        <translation>Par nom</translation>
    </message>
    <message>
        <source>Shuffled</source>
        <translation>Aléatoire</translation>
    </message>
    <message>
        <source>Compare numbers by their value</source>
        <translation>Comparer les nombres selon leur valeur</translation>
    </message>
    <message>
        <source>Compare whole paths</source>
        <translation>Comparer les chemins complets</translation>
    </message>
    <message>
        <source>Compare file names only</source>
        <translation>Comparer uniquement les noms de fichiers</translation>
    </message>
    <message>
        <source>Start playing when a playlist is opened</source>
        <translation>Lancer la lecture à l&apos;ouverture d&apos;une liste</translation>
    </message>
    <message>
        <source>Go on to the next movie</source>
        <translation>Enchaîner avec le film suivant</translation>
    </message>
    <message>
        <source>Quit at the end of the playlist</source>
        <translation>Quitter à la fin de la liste de lecture</translation>
    </message>
    <message>
        <source>Looping:</source>
        <translation>Répétition&#xa0;:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>One</source>
        <translation>Un seul</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tous</translation>
    </message>
    <message>
        <source>Show subtitles</source>
        <translation>Afficher les sous-titres</translation>
    </message>
    <message>
        <source>Encoding:</source>
        <translation>Encodage&#xa0;:</translation>
    </message>
    <message>
        <source>Frame rate:</source>
        <translation>Fréquence d&apos;images&#xa0;:</translation>
    </message>
    <message>
        <source>The movie&apos;s</source>
        <translation>Celle du film</translation>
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
        <translation>Style des sous-titres...</translation>
    </message>
    <message>
        <source>Smallest text size:</source>
        <translation>Taille de texte minimale&#xa0;:</translation>
    </message>
    <message>
        <source>Show feedback for every command</source>
        <translation>Afficher un message pour chaque commande</translation>
    </message>
    <message>
        <source>Feedback Style...</source>
        <translation>Style des messages...</translation>
    </message>
    <message>
        <source>Remember what the on-screen display shows</source>
        <translation>Mémoriser le contenu de l&apos;affichage à l&apos;écran</translation>
    </message>
    <message>
        <source>On-Screen Display Style...</source>
        <translation>Style de l&apos;affichage à l&apos;écran...</translation>
    </message>
    <message>
        <source>Full-Screen Window Style...</source>
        <translation>Style de la fenêtre plein écran...</translation>
    </message>
    <message>
        <source>Hide the cursor after:</source>
        <translation>Masquer le pointeur après&#xa0;:</translation>
    </message>
    <message>
        <source>Write a trace to the system log</source>
        <translation>Écrire une trace dans le journal système</translation>
    </message>
    <message>
        <source>Check for a newer version</source>
        <translation>Rechercher une version plus récente</translation>
    </message>
    <message>
        <source>How often:</source>
        <translation>Fréquence&#xa0;:</translation>
    </message>
    <message>
        <source>At every launch</source>
        <translation>À chaque démarrage</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Chaque jour</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Chaque semaine</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Chaque mois</translation>
    </message>
    <message>
        <source>Include beta versions</source>
        <translation>Inclure les versions bêta</translation>
    </message>
    <message>
        <source>Last checked:</source>
        <translation>Dernière recherche&#xa0;:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>État&#xa0;:</translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation>Rechercher maintenant</translation>
    </message>
    <message>
        <source>More Encodings</source>
        <translation>Autres encodages</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Jamais</translation>
    </message>
    <message>
        <source>%d sec.</source>
        <translation>%d s</translation>
    </message>
    <message>
        <source>Checking now...</source>
        <translation>Recherche en cours...</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>bêta</translation>
    </message>
    <message>
        <source>Release</source>
        <translation>stable</translation>
    </message>
    <message>
        <source>CheckNewVersionFailedMessage</source>
        <translation>Impossible de rechercher une nouvelle version</translation>
    </message>
    <message>
        <source>CheckNewVersionFailedDetails</source>
        <translation>Aucun des sites de téléchargement n&apos;a pu être joint. Vérifiez votre connexion réseau et réessayez plus tard.</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>À jour</translation>
    </message>
    <message>
        <source>YouHaveLatestVersionMessage</source>
        <translation>Cinelle est à jour</translation>
    </message>
    <message>
        <source>YouHaveLatestVersionDetails</source>
        <translation>Il n&apos;existe pas de version de Cinelle plus récente que celle que vous utilisez.</translation>
    </message>
    <message>
        <source>Newer %@ version %@ available</source>
        <extracomment>Status line. %1 (%@): the kind of build, &quot;Beta&quot; or &quot;Release&quot;; %2 (%@): its version.</extracomment>
        <translation>Version %2 (%1) plus récente disponible</translation>
    </message>
    <message>
        <source>NewVersionAvailableMessage</source>
        <translation>Une nouvelle version de Cinelle est disponible</translation>
    </message>
    <message>
        <source>NewVersionAvailableDetails</source>
        <extracomment>%1: the kind of build, &quot;Beta&quot; or &quot;Release&quot;; %2: its version.</extracomment>
        <translation>La dernière version %1 est la %2. Voulez-vous la télécharger maintenant&#xa0;?</translation>
    </message>
    <message>
        <source>Download Now...</source>
        <translation>Télécharger maintenant...</translation>
    </message>
    <message>
        <source>Skip Version</source>
        <translation>Ignorer cette version</translation>
    </message>
    <message>
        <source>Jump Backward %d s</source>
        <translation>Recul de %d s</translation>
    </message>
    <message>
        <source>Jump Forward %d s</source>
        <translation>Avance de %d s</translation>
    </message>
    <message>
        <source>Fast Forward x%d</source>
        <translation>Avance rapide x%d</translation>
    </message>
    <message>
        <source>Fast Rewind x%d</source>
        <translation>Retour rapide x%d</translation>
    </message>
    <message>
        <source>Movie: Play</source>
        <translation>Film&#xa0;: lecture</translation>
    </message>
    <message>
        <source>Movie: Pause</source>
        <translation>Film&#xa0;: pause</translation>
    </message>
    <message>
        <source>Step Forward</source>
        <translation>Image suivante</translation>
    </message>
    <message>
        <source>Step Backward</source>
        <translation>Image précédente</translation>
    </message>
    <message>
        <source>Movie: End</source>
        <translation>Film&#xa0;: fin</translation>
    </message>
    <message>
        <source>Movie: Beginning</source>
        <translation>Film&#xa0;: début</translation>
    </message>
    <message>
        <source>Next: %@</source>
        <translation>Suivant&#xa0;: %@</translation>
    </message>
    <message>
        <source>Previous: %@</source>
        <translation>Précédent&#xa0;: %@</translation>
    </message>
    <message>
        <source>Screen: Next</source>
        <translation>Écran&#xa0;: suivant</translation>
    </message>
    <message>
        <source>Screen: Previous</source>
        <translation>Écran&#xa0;: précédent</translation>
    </message>
    <message>
        <source>Sleep</source>
        <translation>Veille</translation>
    </message>
    <message>
        <source>Sleep is not available</source>
        <translation>Veille indisponible</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Size: Half</source>
        <translation>Taille&#xa0;: moitié</translation>
    </message>
    <message>
        <source>Size: Normal</source>
        <translation>Taille&#xa0;: normale</translation>
    </message>
    <message>
        <source>Size: Double</source>
        <translation>Taille&#xa0;: double</translation>
    </message>
    <message>
        <source>Size: Fit Width</source>
        <translation>Taille&#xa0;: largeur de l&apos;écran</translation>
    </message>
    <message>
        <source>Size: Fit Height</source>
        <translation>Taille&#xa0;: hauteur de l&apos;écran</translation>
    </message>
    <message>
        <source>Size: Bigger</source>
        <translation>Taille&#xa0;: plus grande</translation>
    </message>
    <message>
        <source>Size: Smaller</source>
        <translation>Taille&#xa0;: plus petite</translation>
    </message>
    <message>
        <source>Controller: On</source>
        <translation>Barre de contrôle&#xa0;: affichée</translation>
    </message>
    <message>
        <source>Controller: Off</source>
        <translation>Barre de contrôle&#xa0;: masquée</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Couleurs</translation>
    </message>
    <message>
        <source>Time: %@/%@</source>
        <translation>Temps&#xa0;: %@/%@</translation>
    </message>
    <message>
        <source>Movie: %@</source>
        <translation>Film&#xa0;: %@</translation>
    </message>
    <message>
        <source>Text Color:</source>
        <translation>Couleur du texte&#xa0;:</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Police&#xa0;:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Taille&#xa0;:</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Ombre</translation>
    </message>
    <message>
        <source>Shadow Color:</source>
        <translation>Couleur de l&apos;ombre&#xa0;:</translation>
    </message>
    <message>
        <source>Blur Radius:</source>
        <translation>Rayon du flou&#xa0;:</translation>
    </message>
    <message>
        <source>Offset X:</source>
        <translation>Décalage X&#xa0;:</translation>
    </message>
    <message>
        <source>Offset Y:</source>
        <translation>Décalage Y&#xa0;:</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Arrière-plan</translation>
    </message>
    <message>
        <source>Background Color:</source>
        <translation>Couleur d&apos;arrière-plan&#xa0;:</translation>
    </message>
    <message>
        <source>Rounded Corners</source>
        <translation>Coins arrondis</translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation>Rayon&#xa0;:</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Cadre</translation>
    </message>
    <message>
        <source>Frame Width:</source>
        <translation>Épaisseur du cadre&#xa0;:</translation>
    </message>
    <message>
        <source>Vertical Alignment:</source>
        <translation>Alignement vertical&#xa0;:</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Haut</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Bas</translation>
    </message>
    <message>
        <source>Horizontal Alignment:</source>
        <translation>Alignement horizontal&#xa0;:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Fade In (sec.):</source>
        <translation>Apparition (s)&#xa0;:</translation>
    </message>
    <message>
        <source>Fade Out (sec.):</source>
        <translation>Disparition (s)&#xa0;:</translation>
    </message>
    <message>
        <source>Stay Up (sec.):</source>
        <translation>Durée d&apos;affichage (s)&#xa0;:</translation>
    </message>
    <message>
        <source>Hidden Opacity (%):</source>
        <translation>Opacité estompée (%)&#xa0;:</translation>
    </message>
    <message>
        <source>Shown Opacity (%):</source>
        <translation>Opacité à l&apos;affichage (%)&#xa0;:</translation>
    </message>
    <message>
        <source>Cinelle Menu Bar</source>
        <translation>Barre de menus de Cinelle</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>Films</translation>
    </message>
    <message>
        <source>Playing a movie</source>
        <translation>Lecture d&apos;un film</translation>
    </message>
    <message>
        <source>Muted</source>
        <translation>Muet</translation>
    </message>
    <message>
        <source>Volume: %@</source>
        <translation>Volume&#xa0;: %@</translation>
    </message>
    <message>
        <source>Mute: %@</source>
        <translation>Muet&#xa0;: %@</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Activé</translation>
    </message>
    <message>
        <source>Track %@</source>
        <translation>Piste %@</translation>
    </message>
    <message>
        <source>Audio: %@</source>
        <translation>Audio&#xa0;: %@</translation>
    </message>
    <message>
        <source>Open URL</source>
        <translation>Ouvrir une URL</translation>
    </message>
    <message>
        <source>Movie URL:</source>
        <translation>URL du film&#xa0;:</translation>
    </message>
    <message>
        <source>Open URLs</source>
        <translation>Ouvrir des URL</translation>
    </message>
    <message>
        <source>Movie URLs, one a line:</source>
        <translation>URL des films, une par ligne&#xa0;:</translation>
    </message>
    <message>
        <source>QTUnableToOpenFileError</source>
        <extracomment>Alert title. %@: the file name.</extracomment>
        <translation>Impossible d&apos;ouvrir «&#xa0;%@&#xa0;».</translation>
    </message>
    <message>
        <source>QTUnableToPlayFileError</source>
        <extracomment>Alert title. %@: the file name.</extracomment>
        <translation>«&#xa0;%@&#xa0;» risque de ne pas être lu correctement.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>NoPlayableMoviesInListMessage</source>
        <translation>Aucun film lisible</translation>
    </message>
    <message>
        <source>NoPlayableMoviesInListDetails</source>
        <translation>Aucun des fichiers n&apos;a pu être ouvert comme film. Voulez-vous en choisir d&apos;autres&#xa0;?</translation>
    </message>
    <message>
        <source>Loop: %@</source>
        <translation>Répétition&#xa0;: %@</translation>
    </message>
    <message>
        <source>Forced</source>
        <translation>Forcés</translation>
    </message>
    <message>
        <source>%@, embedded</source>
        <translation>%@, intégrés</translation>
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
        <translation>Occidental (ASCII)</translation>
    </message>
    <message>
        <source>Western (ISO Latin 1)</source>
        <translation>Occidental (ISO Latin 1)</translation>
    </message>
    <message>
        <source>Western (Windows Latin 1)</source>
        <translation>Occidental (Windows Latin 1)</translation>
    </message>
    <message>
        <source>Western (Mac OS Roman)</source>
        <translation>Occidental (Mac OS Roman)</translation>
    </message>
    <message>
        <source>Western (ISO Latin 3)</source>
        <translation>Occidental (ISO Latin 3)</translation>
    </message>
    <message>
        <source>Western (ISO Latin 9)</source>
        <translation>Occidental (ISO Latin 9)</translation>
    </message>
    <message>
        <source>Western (DOS Latin 1)</source>
        <translation>Occidental (DOS Latin 1)</translation>
    </message>
    <message>
        <source>Latin-US (DOS)</source>
        <translation>Latin-US (DOS)</translation>
    </message>
    <message>
        <source>Central European (Windows Latin 2)</source>
        <translation>Europe centrale (Windows Latin 2)</translation>
    </message>
    <message>
        <source>Central European (ISO Latin 2)</source>
        <translation>Europe centrale (ISO Latin 2)</translation>
    </message>
    <message>
        <source>Central European (ISO Latin 4)</source>
        <translation>Europe centrale (ISO Latin 4)</translation>
    </message>
    <message>
        <source>Central European (DOS Latin 2)</source>
        <translation>Europe centrale (DOS Latin 2)</translation>
    </message>
    <message>
        <source>Central European (Mac OS)</source>
        <translation>Europe centrale (Mac OS)</translation>
    </message>
    <message>
        <source>Romanian (ISO Latin 10)</source>
        <translation>Roumain (ISO Latin 10)</translation>
    </message>
    <message>
        <source>Cyrillic (Windows)</source>
        <translation>Cyrillique (Windows)</translation>
    </message>
    <message>
        <source>Cyrillic (ISO 8859-5)</source>
        <translation>Cyrillique (ISO 8859-5)</translation>
    </message>
    <message>
        <source>Cyrillic (KOI8-R)</source>
        <translation>Cyrillique (KOI8-R)</translation>
    </message>
    <message>
        <source>Ukrainian (KOI8-U)</source>
        <translation>Ukrainien (KOI8-U)</translation>
    </message>
    <message>
        <source>Cyrillic (DOS)</source>
        <translation>Cyrillique (DOS)</translation>
    </message>
    <message>
        <source>Russian (DOS)</source>
        <translation>Russe (DOS)</translation>
    </message>
    <message>
        <source>Cyrillic (Mac OS)</source>
        <translation>Cyrillique (Mac OS)</translation>
    </message>
    <message>
        <source>Ukrainian (Mac OS)</source>
        <translation>Ukrainien (Mac OS)</translation>
    </message>
    <message>
        <source>Greek (Windows)</source>
        <translation>Grec (Windows)</translation>
    </message>
    <message>
        <source>Greek (ISO 8859-7)</source>
        <translation>Grec (ISO 8859-7)</translation>
    </message>
    <message>
        <source>Greek (DOS)</source>
        <translation>Grec (DOS)</translation>
    </message>
    <message>
        <source>Greek (DOS Greek 2)</source>
        <translation>Grec (DOS Greek 2)</translation>
    </message>
    <message>
        <source>Turkish (Windows Latin 5)</source>
        <translation>Turc (Windows Latin 5)</translation>
    </message>
    <message>
        <source>Turkish (ISO Latin 5)</source>
        <translation>Turc (ISO Latin 5)</translation>
    </message>
    <message>
        <source>Turkish (DOS)</source>
        <translation>Turc (DOS)</translation>
    </message>
    <message>
        <source>Icelandic (Mac OS)</source>
        <translation>Islandais (Mac OS)</translation>
    </message>
    <message>
        <source>Nordic (ISO Latin 6)</source>
        <translation>Nordique (ISO Latin 6)</translation>
    </message>
    <message>
        <source>Celtic (ISO Latin 8)</source>
        <translation>Celtique (ISO Latin 8)</translation>
    </message>
    <message>
        <source>Baltic (Windows)</source>
        <translation>Balte (Windows)</translation>
    </message>
    <message>
        <source>Baltic (ISO Latin 7)</source>
        <translation>Balte (ISO Latin 7)</translation>
    </message>
    <message>
        <source>Baltic (DOS)</source>
        <translation>Balte (DOS)</translation>
    </message>
    <message>
        <source>Hebrew (Windows)</source>
        <translation>Hébreu (Windows)</translation>
    </message>
    <message>
        <source>Hebrew (ISO 8859-8)</source>
        <translation>Hébreu (ISO 8859-8)</translation>
    </message>
    <message>
        <source>Hebrew (DOS)</source>
        <translation>Hébreu (DOS)</translation>
    </message>
    <message>
        <source>Arabic (Windows)</source>
        <translation>Arabe (Windows)</translation>
    </message>
    <message>
        <source>Arabic (ISO 8859-6)</source>
        <translation>Arabe (ISO 8859-6)</translation>
    </message>
    <message>
        <source>Arabic (DOS)</source>
        <translation>Arabe (DOS)</translation>
    </message>
    <message>
        <source>Thai (Windows, DOS)</source>
        <translation>Thaï (Windows, DOS)</translation>
    </message>
    <message>
        <source>Thai (ISO 8859-11)</source>
        <translation>Thaï (ISO 8859-11)</translation>
    </message>
    <message>
        <source>Vietnamese (Windows)</source>
        <translation>Vietnamien (Windows)</translation>
    </message>
    <message>
        <source>Vietnamese (VISCII)</source>
        <translation>Vietnamien (VISCII)</translation>
    </message>
    <message>
        <source>Japanese (Shift JIS)</source>
        <translation>Japonais (Shift JIS)</translation>
    </message>
    <message>
        <source>Japanese (EUC)</source>
        <translation>Japonais (EUC)</translation>
    </message>
    <message>
        <source>Japanese (ISO 2022-JP)</source>
        <translation>Japonais (ISO 2022-JP)</translation>
    </message>
    <message>
        <source>Simplified Chinese (GB 18030)</source>
        <translation>Chinois simplifié (GB 18030)</translation>
    </message>
    <message>
        <source>Simplified Chinese (Windows, DOS)</source>
        <translation>Chinois simplifié (Windows, DOS)</translation>
    </message>
    <message>
        <source>Simplified Chinese (GB 2312)</source>
        <translation>Chinois simplifié (GB 2312)</translation>
    </message>
    <message>
        <source>Simplified Chinese (ISO 2022-CN)</source>
        <translation>Chinois simplifié (ISO 2022-CN)</translation>
    </message>
    <message>
        <source>Traditional Chinese (Big 5)</source>
        <translation>Chinois traditionnel (Big 5)</translation>
    </message>
    <message>
        <source>Traditional Chinese (Big 5 HKSCS)</source>
        <translation>Chinois traditionnel (Big 5 HKSCS)</translation>
    </message>
    <message>
        <source>Traditional Chinese (Windows, DOS)</source>
        <translation>Chinois traditionnel (Windows, DOS)</translation>
    </message>
    <message>
        <source>Traditional Chinese (EUC)</source>
        <translation>Chinois traditionnel (EUC)</translation>
    </message>
    <message>
        <source>Korean (EUC)</source>
        <translation>Coréen (EUC)</translation>
    </message>
    <message>
        <source>Korean (Windows, DOS)</source>
        <translation>Coréen (Windows, DOS)</translation>
    </message>
    <message>
        <source>Korean (Windows Johab)</source>
        <translation>Coréen (Windows Johab)</translation>
    </message>
    <message>
        <source>Korean (ISO 2022-KR)</source>
        <translation>Coréen (ISO 2022-KR)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Subtitle Delay: %@ s</source>
        <translation>Décalage des sous-titres&#xa0;: %@ s</translation>
    </message>
    <message>
        <source>Subtitles: %@</source>
        <translation>Sous-titres&#xa0;: %@</translation>
    </message>
    <message>
        <source>OpenFailedNotFound</source>
        <translation>Le fichier n’est pas là : il a peut-être été déplacé, renommé ou supprimé, ou son disque n’est pas branché.</translation>
    </message>
    <message>
        <source>OpenFailedNotReadable</source>
        <translation>Le fichier ne peut pas être lu : vous n’avez pas le droit de le lire.</translation>
    </message>
    <message>
        <source>OpenFailedNotAMovie</source>
        <translation>Ce n’est pas un film que ce lecteur peut lire.</translation>
    </message>
    <message>
        <source>OpenFailedNoAnswer</source>
        <translation>Le serveur a refusé la connexion ou n’a pas répondu.</translation>
    </message>
    <message>
        <source>OpenFailedServerNotFound</source>
        <translation>Le serveur indique qu’il n’existe pas (404).</translation>
    </message>
    <message>
        <source>OpenFailedInvalidURL</source>
        <translation>L’adresse n’est pas une URL valide.</translation>
    </message>
    <message>
        <source>OpenFailedCannotPlay</source>
        <translation>Le film s’est ouvert mais ne peut pas être lu : il est peut-être abîmé ou incomplet, ou son serveur ne permet pas de le lire.</translation>
    </message>
    <message>
        <source>QTUnableToPlayFileReason</source>
        <translation>Une partie du film est abîmée ou dans une forme que ce lecteur ne sait pas décoder. L’ouvrir quand même ?</translation>
    </message>
    <message>
        <source>Only one screen</source>
        <translation>Un seul écran</translation>
    </message>
    <message>
        <source>Size: Fit Screen</source>
        <translation>Taille&#xa0;: adapter à l’écran</translation>
    </message>
    <message>
        <source>Size: Largest</source>
        <translation>Taille&#xa0;: la plus grande</translation>
    </message>
    <message>
        <source>No Looping</source>
        <translation>Pas de répétition</translation>
    </message>
    <message>
        <source>Loop One Movie</source>
        <translation>Répéter un film</translation>
    </message>
    <message>
        <source>Loop the Playlist</source>
        <translation>Répéter la liste de lecture</translation>
    </message>
    <message>
        <source>Subtitles: %@ → %@ fps, %@ s</source>
        <translation>Sous-titres&#xa0;: %@ → %@ i/s, %@ s</translation>
    </message>
    <message>
        <source>Subtitles: %@ s</source>
        <translation>Sous-titres&#xa0;: %@ s</translation>
    </message>
    <message>
        <source>No subtitles to synchronise</source>
        <translation>Aucun sous-titre à synchroniser</translation>
    </message>
    <message>
        <source>Could not read the movie&apos;s sound</source>
        <translation>Impossible de lire le son du film</translation>
    </message>
    <message>
        <source>Synchronising subtitles… %@ %</source>
        <translation>Synchronisation des sous-titres… %@&#xa0;%</translation>
    </message>
    <message>
        <source>Synchronisation cancelled</source>
        <translation>Synchronisation annulée</translation>
    </message>
    <message>
        <source>Could not find speech that matches these subtitles</source>
        <translation>Aucune parole ne correspond à ces sous-titres</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Ouvrir un élément récent</translation>
    </message>
    <message>
        <source>%@ (watched to %@)</source>
        <translation>%@ (vu à %@)</translation>
    </message>
    <message>
        <source>No Recent Movies</source>
        <translation>Aucun film récent</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Effacer le menu</translation>
    </message>
    <message>
        <source>Resume movies where they were left</source>
        <translation>Reprendre les films là où ils ont été laissés</translation>
    </message>
    <message>
        <source>Resumed at %@</source>
        <translation>Reprise à %@</translation>
    </message>
    <message>
        <source>Synchronise to Speech</source>
        <translation>Synchroniser sur la parole</translation>
    </message>
    <message>
        <source>no picture</source>
        <translation>aucune image</translation>
    </message>
    <message>
        <source>cannot make the folder %@</source>
        <translation>impossible de créer le dossier %@</translation>
    </message>
    <message>
        <source>Chapter %@</source>
        <translation>Chapitre %@</translation>
    </message>
    <message>
        <source>Chapter %@: %@</source>
        <translation>Chapitre %@ : %@</translation>
    </message>
    <message>
        <source>Speed: %@×</source>
        <translation>Vitesse : %@×</translation>
    </message>
    <message>
        <source>Chapters: None</source>
        <translation>Chapitres : aucun</translation>
    </message>
    <message>
        <source>Screenshot: No Picture</source>
        <translation>Capture : aucune image</translation>
    </message>
    <message>
        <source>subtitles</source>
        <translation>sous-titres</translation>
    </message>
    <message>
        <source>Screenshot failed: %@</source>
        <translation>Échec de la capture : %@</translation>
    </message>
    <message>
        <source>Screenshot: %@</source>
        <translation>Capture : %@</translation>
    </message>
    <message>
        <source>No Chapters</source>
        <translation>Aucun chapitre</translation>
    </message>
    <message>
        <source>Faster</source>
        <translation>Plus vite</translation>
    </message>
    <message>
        <source>Slower</source>
        <translation>Moins vite</translation>
    </message>
    <message>
        <source>Normal Speed</source>
        <translation>Vitesse normale</translation>
    </message>
    <message>
        <source>Next Chapter</source>
        <translation>Chapitre suivant</translation>
    </message>
    <message>
        <source>Previous Chapter</source>
        <translation>Chapitre précédent</translation>
    </message>
    <message>
        <source>Save Screenshot</source>
        <translation>Enregistrer une capture</translation>
    </message>
    <message>
        <source>Save Screenshot with Subtitles</source>
        <translation>Enregistrer une capture avec les sous-titres</translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation>Chapitres</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>le disque est plein</translation>
    </message>
    <message>
        <source>cannot write %@</source>
        <translation>impossible d’écrire %@</translation>
    </message>
    <message>
        <source>CommandLineUsage</source>
        <extracomment>The answer to &quot;cinelle --help&quot;: what the command takes, its options and main keys.</extracomment>
        <translation>Utilisation&#xa0;: cinelle [FICHIER|DOSSIER|URL]...
Lit les films en plein écran, l&apos;un après l&apos;autre.

Les fichiers, les dossiers (où les films sont cherchés à toute profondeur) et les URL
forment la liste de lecture. Quand un lecteur est ouvert, lancer cinelle à nouveau
lui passe les fichiers&#xa0;: ils remplacent sa liste (maintenez Alt pour les ajouter).

  -h, --help     affiche cette aide et quitte
  -v, --version  affiche la version et quitte

Touches pendant la lecture&#xa0;: Espace lecture/pause, Gauche/Droite lecture rapide,
, et . sauts, Haut/Bas volume, Échap quitte&#xa0;; F1 affiche l&apos;aide avec toutes les touches.</translation>
    </message>
    <message>
        <source>cinelle: unknown option %@ (try --help)</source>
        <extracomment>%@ is the option as typed.</extracomment>
        <translation>cinelle&#xa0;: option inconnue %@ (essayez --help)</translation>
    </message>
    <message>
        <source>These subtitles run at another speed and cannot be corrected</source>
        <translation>Ces sous-titres défilent à une autre vitesse et ne peuvent pas être corrigés</translation>
    </message>
    <message>
        <source>These subtitles were made for %@ fps and cannot be corrected</source>
        <translation>Ces sous-titres ont été faits pour %@ i/s et ne peuvent pas être corrigés</translation>
    </message>
    <message>
        <source>OpenFailedNoMoviesInFolder</source>
        <translation>Le dossier ne contient aucun film que ce lecteur peut lire : il est vide, ou rien de ce qu’il contient n’est un film.</translation>
    </message>
</context>
</TS>
