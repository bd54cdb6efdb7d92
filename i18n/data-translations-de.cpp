// German texts, addressing the player with "du" as games usually do.
#include "i18n/data-translations.hpp"

namespace tilsora {

namespace {

// Each row pairs a key with its German text, and the key has to match the English table letter for
// letter. Some texts are fragments joined with numbers, so the spaces at their ends belong to
// them: 12 pieces at 50 points read "50 Pkt. x 12 Teile = 600", and without the spaces in " Teile
// = " the numbers would stick to the words. The message about missing stars is cut around its
// number: for 3 it ends "Stufe: 3.", the full stop being Missing2. Translate_Language is a
// complete question here, so no language name may be expected after it.
constexpr TranslationEntry kStrings[] = {
    {"General_Yes", "Ja"},
    {"General_Cancel", "Abbrechen"},
    {"General_OK", "OK"},
    {"General_AlreadyRunning", "Tilsora läuft bereits. Wechseln Sie zu seinem Fenster, um weiterzuspielen."},
    {"General_FileUnreadable", "Eine Datei dieses Spiels konnte nicht gelesen werden. Das Spiel geht weiter, aber Änderungen werden nicht gespeichert."},
    {"General_Album", "Album"},
    {"General_Email", "E-Mail"},
    {"General_Puzzle", "Puzzle"},
    {"General_DontShowAgain", "Nicht mehr anzeigen"},

    // Shown before the English question, so it names its own language.
    {"Translate_Language", "Sprache auf Deutsch umstellen?"},

    {"Config_Title", "Einstellungen"},
    {"Config_Sound", "Ton"},
    {"Config_Difficulty", "Schwierigkeit"},
    {"Config_WithRotation", "mit Drehung"},
    {"Config_Language", "Sprache"},
    {"Config_RandImgTitle", "Menübilder"},
    {"Config_RandImgFixed", "Immer dieselben"},
    {"Config_RandImgAlt", "Jedes Mal andere"},
    {"Words_Pieces", "Teile"},

    {"Tutorial_difficultyCongrats", "Glückwunsch!"},
    {"Tutorial_difficultyNivel", "Stufe"},
    {"Tutorial_difficultyUnlocked", "Freigeschaltet"},
    {"Tutorial_difficultyHowTo2", "Sammle 10 Sterne auf einer Stufe, um die nächste freizuschalten."},
    {"Tutorial_difficultyLocked", "Gesperrt"},
    {"Tutorial_difficultyMissing1",
     "Diese Stufe ist noch gesperrt. Fehlende Sterne auf deiner höchsten freigeschalteten Stufe: "},
    {"Tutorial_difficultyMissing2", "."},

    {"Easy", "Leicht"},
    {"Medium", "Mittel"},
    {"MediumHard", "Mittelschwer"},
    {"Hard", "Schwer"},
    {"Impossible", "Unmöglich"},

    {"Points_ExtraFast", "Schnell! "},
    {"Game_Leave", "Dieses Spiel verlassen? Dein Fortschritt geht verloren."},
    {"Game_KeptOffer", "Du hast ein unvollendetes Spiel. Dort weitermachen, wo du aufgehört hast?"},
    {"Game_KeptPlaced", "Teile gelegt"},
    {"Game_Continue", "Weiterspielen"},
    {"Game_NewGame", "Neues Spiel"},
    {"Game_Restart", "Dieses Puzzle neu beginnen? Dein Fortschritt geht verloren."},

    {"EndGame_PiecesRight", "Gelegte Teile:"},
    {"EndGame_AmountOfPieces", " Teile = "},
    {"EndGame_Points", "Pkt."},
    {"EndGame_Fast", "Tempobonus:"},
    {"EndGame_TimeLeft", "Restzeit von "},
    {"EndGame_Minutes", " Minuten:"},
    {"EndGame_Seconds", " Sekunden = "},
    {"EndGame_TotalScore", "Gesamtpunktzahl: "},
    {"EndGame_NewRecord", "Neuer Rekord!"},
    {"EndGame_OldRecord", "Dein Rekord: "},
    {"EndGame_TryAgain", "Versuch es noch einmal, um ihn zu schlagen!"},

    {"SavePuzzle_SavePuzzleTo", "Wo möchtest du dein Puzzle speichern?"},
    {"SavePuzzle_PuzzleSaved", "Dein Puzzle wurde im Fotoalbum gespeichert."},
    {"SavePuzzle_PuzzleSavedIn", "Dein Puzzle wurde in diesem Ordner gespeichert:"},
    {"SavePuzzle_EmailContent", "Ich habe dieses Puzzle in Tilsora gelöst. Schau es dir an!"},
    {"SavePuzzle_PuzzleNotSaved", "Dein Puzzle konnte nicht im Fotoalbum gespeichert werden."},
    {"SavePuzzle_NoEmail", "Es konnte kein E-Mail-Programm geöffnet werden."},

    {"Rate_Popup", "Gefällt dir Tilsora? Nimm dir bitte kurz Zeit für eine Bewertung. Danke!"},
    {"Rate_Now", "Jetzt bewerten"},
    {"Rate_Later", "Später"},
    {"Rate_No", "Nein, danke"},

    {"Cat_CreateMyOwnPuzzle", "Eigenes Puzzle erstellen"},
    {"Cat_MyCustomPuzzles", "Meine Puzzles"},
    {"Cat_YourPhotoHere", "Dein Foto hier"},
    {"Cat_SurpriseMe", "Überrasch mich!"},
    {"Cat_RandomPuzzle", "Zufallspuzzle"},
    {"Cat_Animals", "Tiere"},
    {"Cat_Butterflies", "Schmetterlinge"},
    {"Cat_Cars", "Autos"},
    {"Cat_Landscapes", "Landschaften"},
    {"Cat_Music", "Musik"},
    {"Cat_Nature", "Natur"},
    {"Cat_Spiders", "Spinnen"},
    {"Cat_Universe", "Universum"},
    {"Cat_Urban", "Städte"},
    {"Cat_Christmas", "Weihnachten"},
    {"Cat_SeaLife", "Unterwasserwelt"},
    {"Cat_HotAirBalloons", "Heißluftballons"},
    {"Cat_Fireworks", "Feuerwerk"},
    {"Cat_Flowers", "Blumen"},
    {"Cat_Birds", "Vögel"},
    {"Cat_Mountains", "Berge"},

    {"Create_UseAlbum", "Foto auswählen"},
    {"Create_UseCamera", "Foto aufnehmen"},
    {"Create_CameraNotFound", "Diese Fotoquelle ist auf diesem Gerät nicht verfügbar."},
    {"Create_CameraCard", "Kamera"},
    {"Create_AlbumCard", "Album"},
    {"Create_DropHint", "Du kannst auch eine Bilddatei auf dieses Fenster ziehen."},
    {"Create_Destroy", "Dieses Foto verwerfen?"},
    {"Create_NotAPicture", "Diese Datei ist kein Bild, das geöffnet werden kann."},
    {"Create_PictureTooLarge", "Dieses Bild ist zu groß zum Öffnen."},
    {"Create_CameraFailed", "Die Kamera konnte kein Foto aufnehmen."},
    {"Create_PuzzleNotSaved", "Dein Puzzle konnte nicht gespeichert werden."},

    {"SlideView_Destroy", "Dieses Bild und seine Ergebnisse löschen?"},
    {"ReDownload", "Erneut laden"},
    {"tapToRotate", "Auf dieser Stufe sind die Teile anfangs gedreht. Tippe auf ein Teil, um es zu drehen."},

    {"Download_Title", "Herunterladen"},
    {"Download_downloading", "Wird geladen…"},
    {"Download_failed", "Die Bilder konnten nicht geladen werden. Bitte versuche es später noch einmal."},
    {"Download_notFinished", "Der Download ist noch nicht fertig. Trotzdem verlassen?"},
    {"Download_Error", "Der Download dieses Pakets wurde nicht abgeschlossen. Erneut herunterladen?"},
    {"DownloadBundle_unlocked", "Fünf neue Bilder zum kostenlosen Herunterladen! Tippe auf den Knopf, um sie zu holen."},
    {"Updating", "Wird aktualisiert…"},

    {"CheatItems_spot_title", "Volltreffer"},
    {"CheatItems_spot_desc", "Legt ein Teil an seinen Platz."},
    {"CheatItems_grid_title", "Raster"},
    {"CheatItems_grid_desc", "Legt ein Raster über das Spielfeld."},
    {"CheatItems_mirage_title", "Fata Morgana"},
    {"CheatItems_mirage_desc", "Zeigt das Bild blass auf dem Spielfeld."},
};

}  // namespace

// Hands out a view of the table without copying it. The array has static storage, so the span
// stays valid for the whole run and the caller has nothing to free. Its length is taken from the
// array type, which means a row can be added or removed above without a count to keep in step. The
// table itself is in an unnamed namespace, so this function is how other source files reach the
// German rows.
std::span<const TranslationEntry> germanStrings() { return kStrings; }

}  // namespace tilsora
