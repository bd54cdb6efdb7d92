// French texts. French typography puts a no-break space (\u00A0) before "?", "!" and ":",
// so the mark never wraps onto a line of its own.
#include "i18n/data-translations.hpp"

namespace tilsora {

namespace {

constexpr TranslationEntry kStrings[] = {
    {"General_Yes", "Oui"},
    {"General_Cancel", "Annuler"},
    {"General_OK", "OK"},
    {"General_AlreadyRunning", "Tilsora est déjà ouvert. Passez à sa fenêtre pour continuer à jouer."},
    {"General_FileUnreadable", "Un fichier de ce jeu n'a pas pu être lu. Le jeu continue, mais ce qui change maintenant ne sera pas conservé."},
    {"General_Album", "Album"},
    {"General_Email", "E-mail"},
    {"General_Puzzle", "Puzzle"},
    {"General_DontShowAgain", "Ne plus afficher"},

    // Shown before the English question, so it names its own language.
    {"Translate_Language", "Passer le jeu en français\u00A0?"},

    {"Config_Title", "Réglages"},
    {"Config_Sound", "Son"},
    {"Config_Difficulty", "Difficulté"},
    {"Config_WithRotation", "avec rotation"},
    {"Config_Language", "Langue"},
    {"Config_RandImgTitle", "Images du menu"},
    {"Config_RandImgFixed", "Toujours les mêmes"},
    {"Config_RandImgAlt", "Changer à chaque fois"},
    {"Words_Pieces", "Pièces"},

    {"Tutorial_difficultyCongrats", "Félicitations\u00A0!"},
    {"Tutorial_difficultyNivel", "Niveau"},
    {"Tutorial_difficultyUnlocked", "Débloqué"},
    {"Tutorial_difficultyHowTo2", "Gagnez 10 étoiles dans un niveau pour débloquer le suivant."},
    {"Tutorial_difficultyLocked", "Verrouillé"},
    {"Tutorial_difficultyMissing1",
     "Ce niveau est encore verrouillé. Étoiles manquantes dans votre plus haut niveau débloqué\u00A0: "},
    {"Tutorial_difficultyMissing2", "."},

    {"Easy", "Facile"},
    {"Medium", "Moyen"},
    {"MediumHard", "Assez difficile"},
    {"Hard", "Difficile"},
    {"Impossible", "Impossible"},

    {"Points_ExtraFast", "Rapide\u00A0! "},
    {"Game_Leave", "Quitter cette partie\u00A0? Votre progression sera perdue."},
    {"Game_KeptOffer", "Vous avez une partie inachevée. Reprendre là où vous l'aviez laissée\u00A0?"},
    {"Game_KeptPlaced", "pièces placées"},
    {"Game_Continue", "Continuer"},
    {"Game_NewGame", "Nouvelle partie"},
    {"Game_Restart", "Recommencer ce puzzle\u00A0? Votre progression sera perdue."},

    {"EndGame_PiecesRight", "Pièces placées\u00A0:"},
    {"EndGame_AmountOfPieces", " pièces = "},
    {"EndGame_Points", "pts"},
    {"EndGame_Fast", "Bonus de rapidité\u00A0:"},
    {"EndGame_TimeLeft", "Temps restant sur "},
    {"EndGame_Minutes", " minutes\u00A0:"},
    {"EndGame_Seconds", " secondes = "},
    {"EndGame_TotalScore", "Score total\u00A0: "},
    {"EndGame_NewRecord", "Nouveau record\u00A0!"},
    {"EndGame_OldRecord", "Votre record\u00A0: "},
    {"EndGame_TryAgain", "Réessayez pour le battre\u00A0!"},

    {"SavePuzzle_SavePuzzleTo", "Où voulez-vous enregistrer votre puzzle\u00A0?"},
    {"SavePuzzle_PuzzleSaved", "Votre puzzle a été enregistré dans l’album photo."},
    {"SavePuzzle_PuzzleSavedIn", "Votre puzzle a été enregistré dans ce dossier :"},
    {"SavePuzzle_EmailContent", "J’ai terminé ce puzzle dans Tilsora. Jetez-y un œil\u00A0!"},
    {"SavePuzzle_PuzzleNotSaved", "Votre puzzle n’a pas pu être enregistré dans l’album photo."},
    {"SavePuzzle_NoEmail", "Aucun programme de messagerie n’a pu être ouvert."},

    {"Rate_Popup", "Vous aimez Tilsora\u00A0? Prenez un instant pour lui donner une note. Merci\u00A0!"},
    {"Rate_Now", "Noter maintenant"},
    {"Rate_Later", "Plus tard"},
    {"Rate_No", "Non merci"},

    {"Cat_CreateMyOwnPuzzle", "Créer mon puzzle"},
    {"Cat_MyCustomPuzzles", "Mes puzzles"},
    {"Cat_YourPhotoHere", "Votre photo ici"},
    {"Cat_SurpriseMe", "Surprends-moi !"},
    {"Cat_RandomPuzzle", "Puzzle au hasard"},
    {"Cat_Animals", "Animaux"},
    {"Cat_Butterflies", "Papillons"},
    {"Cat_Cars", "Voitures"},
    {"Cat_Landscapes", "Paysages"},
    {"Cat_Music", "Musique"},
    {"Cat_Nature", "Nature"},
    {"Cat_Spiders", "Araignées"},
    {"Cat_Universe", "Univers"},
    {"Cat_Urban", "Villes"},
    {"Cat_Christmas", "Noël"},
    {"Cat_SeaLife", "Vie marine"},
    {"Cat_HotAirBalloons", "Montgolfières"},
    {"Cat_Fireworks", "Feux d'artifice"},
    {"Cat_Flowers", "Fleurs"},
    {"Cat_Birds", "Oiseaux"},
    {"Cat_Mountains", "Montagnes"},

    {"Create_UseAlbum", "Choisir une photo"},
    {"Create_UseCamera", "Prendre une photo"},
    {"Create_CameraNotFound", "Cette source de photos n’est pas disponible sur cet appareil."},
    {"Create_CameraCard", "Appareil photo"},
    {"Create_AlbumCard", "Album"},
    {"Create_DropHint", "Vous pouvez aussi déposer un fichier image sur cette fenêtre."},
    {"Create_Destroy", "Abandonner cette photo\u00A0?"},
    {"Create_NotAPicture", "Ce fichier n’est pas une image qui peut être ouverte."},
    {"Create_PictureTooLarge", "Cette image est trop grande pour être ouverte."},
    {"Create_CameraFailed", "L’appareil photo n’a pas pu prendre de photo."},
    {"Create_PuzzleNotSaved", "Votre puzzle n’a pas pu être enregistré."},

    {"SlideView_Destroy", "Supprimer cette image et ses scores\u00A0?"},
    {"ReDownload", "Retélécharger"},
    {"tapToRotate", "À ce niveau, les pièces sont tournées au départ. Touchez une pièce pour la faire pivoter."},

    {"Download_Title", "Télécharger"},
    {"Download_downloading", "Téléchargement…"},
    {"Download_failed", "Les images n’ont pas pu être téléchargées. Réessayez plus tard."},
    {"Download_notFinished", "Le téléchargement n’est pas terminé. Quitter quand même\u00A0?"},
    {"Download_Error", "Le téléchargement de ce lot n’a pas abouti. Le relancer\u00A0?"},
    {"DownloadBundle_unlocked",
     "Cinq nouvelles images à télécharger gratuitement\u00A0! Touchez le bouton pour les obtenir."},
    {"Updating", "Mise à jour…"},

    {"CheatItems_spot_title", "Placement"},
    {"CheatItems_spot_desc", "Place une pièce au bon endroit."},
    {"CheatItems_grid_title", "Grille"},
    {"CheatItems_grid_desc", "Affiche une grille sur le plateau."},
    {"CheatItems_mirage_title", "Mirage"},
    {"CheatItems_mirage_desc", "Affiche l’image en transparence sur le plateau."},
};

}  // namespace

// The array turns into a span of const entries by itself, taking its length from the declaration,
// so the new size is picked up when rows change. The caller gets a view of static data: it stays
// valid after the call returns, and there is nothing to release. As with the other languages, the
// array's name is private to its source file, so code elsewhere has to come through this function
// and cannot mix up the tables by name.
std::span<const TranslationEntry> frenchStrings() { return kStrings; }

}  // namespace tilsora
