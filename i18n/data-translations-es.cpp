// Spanish texts.
#include "i18n/data-translations.hpp"

namespace tilsora {

namespace {

// The keys repeat those of the English table, and only the second string of a row is translated.
// Spanish opens a question or exclamation with its own mark, placed where the question starts and
// not always at the start of the text, as in "Tienes un juego sin terminar. ¿Seguir donde lo
// dejaste?". In "¡Rápido! " the exclamation is closed before the space, so the bonus follows it as
// "¡Rápido! +50". The time line is built around a number too: 5 minutes read "Tiempo restante de 5
// minutos:", which needs the space after "de" and the one before "minutos".
constexpr TranslationEntry kStrings[] = {
    {"General_Yes", "Sí"},
    {"General_Cancel", "Cancelar"},
    {"General_OK", "Aceptar"},
    {"General_AlreadyRunning", "Tilsora ya está abierto. Cambia a su ventana para seguir jugando."},
    {"General_FileUnreadable", "No se pudo leer un archivo de este juego. El juego sigue, pero lo que cambie ahora no se guardará."},
    {"General_Album", "Álbum"},
    {"General_Email", "Correo"},
    {"General_Puzzle", "Rompecabezas"},
    {"General_DontShowAgain", "No volver a mostrar"},

    // Shown before the English question, so it names its own language.
    {"Translate_Language", "¿Cambiar el idioma a español?"},

    {"Config_Title", "Ajustes"},
    {"Config_Sound", "Sonido"},
    {"Config_Difficulty", "Dificultad"},
    {"Config_WithRotation", "con rotación"},
    {"Config_Language", "Idioma"},
    {"Config_RandImgTitle", "Imágenes del menú"},
    {"Config_RandImgFixed", "Siempre las mismas"},
    {"Config_RandImgAlt", "Cambiar cada vez"},
    {"Words_Pieces", "Piezas"},

    {"Tutorial_difficultyCongrats", "¡Felicitaciones!"},
    {"Tutorial_difficultyNivel", "Nivel"},
    {"Tutorial_difficultyUnlocked", "Desbloqueado"},
    {"Tutorial_difficultyHowTo2", "Gana 10 estrellas en un nivel para desbloquear el siguiente."},
    {"Tutorial_difficultyLocked", "Bloqueado"},
    {"Tutorial_difficultyMissing1",
     "Este nivel aún está bloqueado. Estrellas que te faltan en tu nivel desbloqueado más alto: "},
    {"Tutorial_difficultyMissing2", "."},

    {"Easy", "Fácil"},
    {"Medium", "Medio"},
    {"MediumHard", "Medio-difícil"},
    {"Hard", "Difícil"},
    {"Impossible", "Imposible"},

    {"Points_ExtraFast", "¡Rápido! "},
    {"Game_Leave", "¿Salir de este juego? Perderás tu progreso."},
    {"Game_KeptOffer", "Tienes un juego sin terminar. ¿Seguir donde lo dejaste?"},
    {"Game_KeptPlaced", "piezas colocadas"},
    {"Game_Continue", "Continuar"},
    {"Game_NewGame", "Juego nuevo"},
    {"Game_Restart", "¿Empezar de nuevo este rompecabezas? Perderás tu progreso."},

    {"EndGame_PiecesRight", "Piezas colocadas:"},
    {"EndGame_AmountOfPieces", " piezas = "},
    {"EndGame_Points", "pts"},
    {"EndGame_Fast", "Bonificación por rapidez:"},
    {"EndGame_TimeLeft", "Tiempo restante de "},
    {"EndGame_Minutes", " minutos:"},
    {"EndGame_Seconds", " segundos = "},
    {"EndGame_TotalScore", "Puntuación total: "},
    {"EndGame_NewRecord", "¡Nuevo récord!"},
    {"EndGame_OldRecord", "Tu récord: "},
    {"EndGame_TryAgain", "¡Vuelve a intentarlo para superarlo!"},

    {"SavePuzzle_SavePuzzleTo", "¿Dónde quieres guardar tu rompecabezas?"},
    {"SavePuzzle_PuzzleSaved", "Tu rompecabezas se ha guardado en el álbum de fotos."},
    {"SavePuzzle_PuzzleSavedIn", "Tu rompecabezas se ha guardado en esta carpeta:"},
    {"SavePuzzle_EmailContent", "He terminado este rompecabezas en Tilsora. ¡Échale un vistazo!"},
    {"SavePuzzle_PuzzleNotSaved", "No se ha podido guardar tu rompecabezas en el álbum de fotos."},
    {"SavePuzzle_NoEmail", "No se ha podido abrir ningún programa de correo."},

    {"Rate_Popup", "¿Te gusta Tilsora? Dedica un momento a valorarlo. ¡Gracias!"},
    {"Rate_Now", "Valorar ahora"},
    {"Rate_Later", "Más tarde"},
    {"Rate_No", "No, gracias"},

    {"Cat_CreateMyOwnPuzzle", "Crea tu rompecabezas"},
    {"Cat_MyCustomPuzzles", "Mis rompecabezas"},
    {"Cat_YourPhotoHere", "Tu foto aquí"},
    {"Cat_SurpriseMe", "¡Sorpréndeme!"},
    {"Cat_RandomPuzzle", "Rompecabezas al azar"},
    {"Cat_Animals", "Animales"},
    {"Cat_Butterflies", "Mariposas"},
    {"Cat_Cars", "Coches"},
    {"Cat_Landscapes", "Paisajes"},
    {"Cat_Music", "Música"},
    {"Cat_Nature", "Naturaleza"},
    {"Cat_Spiders", "Arañas"},
    {"Cat_Universe", "Universo"},
    {"Cat_Urban", "Ciudades"},
    {"Cat_Christmas", "Navidad"},
    {"Cat_SeaLife", "Vida marina"},
    {"Cat_HotAirBalloons", "Globos aerostáticos"},
    {"Cat_Fireworks", "Fuegos artificiales"},
    {"Cat_Flowers", "Flores"},
    {"Cat_Birds", "Aves"},
    {"Cat_Mountains", "Montañas"},

    {"Create_UseAlbum", "Elegir una foto"},
    {"Create_UseCamera", "Hacer una foto"},
    {"Create_CameraNotFound", "Esta fuente de fotos no está disponible en este dispositivo."},
    {"Create_CameraCard", "Cámara"},
    {"Create_AlbumCard", "Álbum"},
    {"Create_DropHint", "También puedes soltar un archivo de imagen en esta ventana."},
    {"Create_Destroy", "¿Descartar esta foto?"},
    {"Create_NotAPicture", "Este archivo no es una imagen que se pueda abrir."},
    {"Create_PictureTooLarge", "Esta imagen es demasiado grande para abrirla."},
    {"Create_CameraFailed", "La cámara no pudo hacer la foto."},
    {"Create_PuzzleNotSaved", "No se pudo guardar tu rompecabezas."},

    {"SlideView_Destroy", "¿Borrar esta imagen y sus puntuaciones?"},
    {"ReDownload", "Volver a descargar"},
    {"tapToRotate", "En este nivel las piezas empiezan giradas. Toca una pieza para girarla."},

    {"Download_Title", "Descargar"},
    {"Download_downloading", "Descargando…"},
    {"Download_failed", "No se pudieron descargar las imágenes. Inténtalo de nuevo más tarde."},
    {"Download_notFinished", "La descarga aún no ha terminado. ¿Salir de todos modos?"},
    {"Download_Error", "La descarga de este paquete no terminó. ¿Descargarlo de nuevo?"},
    {"DownloadBundle_unlocked", "¡Cinco imágenes nuevas para descargar gratis! Toca el botón para obtenerlas."},
    {"Updating", "Actualizando…"},

    {"CheatItems_spot_title", "Encaje"},
    {"CheatItems_spot_desc", "Coloca una pieza en su sitio."},
    {"CheatItems_grid_title", "Cuadrícula"},
    {"CheatItems_grid_desc", "Pone una cuadrícula sobre el tablero."},
    {"CheatItems_mirage_title", "Espejismo"},
    {"CheatItems_mirage_desc", "Muestra la imagen tenue sobre el tablero."},
};

}  // namespace

// Gives access to the Spanish rows without building anything: the array is constexpr, so the rows
// are constants fixed at compile time and a call only makes a pointer and a length. That makes
// repeated calls cheap and leaves no order of initialisation to respect, even for a call made
// while other static objects are being set up. The view owns nothing, and its target is never
// destroyed during the run.
std::span<const TranslationEntry> spanishStrings() { return kStrings; }

}  // namespace tilsora
