// Portuguese texts (Brazilian usage).
#include "i18n/data-translations.hpp"

namespace tilsora {

namespace {

// Holds the Portuguese wording as key and text pairs, reached from other sources through
// portugueseStrings(). Leading and trailing spaces in the texts are part of the data, because the
// number is joined directly to them: 35 with EndGame_AmountOfPieces gives "35 peças = ", and 5
// between EndGame_TimeLeft and EndGame_Minutes gives "Tempo restante de 5 minutos:". Trimming them
// would run words and digits together. In the locked-level message the count comes after a colon
// and is followed by Tutorial_difficultyMissing2, a lone full stop, so "…mais alto: 1." and "…mais
// alto: 7." both read correctly without a singular and a plural form.
constexpr TranslationEntry kStrings[] = {
    {"General_Yes", "Sim"},
    {"General_Cancel", "Cancelar"},
    {"General_OK", "OK"},
    {"General_AlreadyRunning", "O Tilsora já está aberto. Mude para a janela dele para continuar a jogar."},
    {"General_FileUnreadable", "Não foi possível ler um arquivo deste jogo. O jogo continua, mas o que mudar agora não será guardado."},
    {"General_Album", "Álbum"},
    {"General_Email", "E-mail"},
    {"General_Puzzle", "Quebra-cabeça"},
    {"General_DontShowAgain", "Não mostrar de novo"},

    // Shown before the English question, so it names its own language.
    {"Translate_Language", "Mudar o idioma para português?"},

    {"Config_Title", "Configurações"},
    {"Config_Sound", "Som"},
    {"Config_Difficulty", "Dificuldade"},
    {"Config_WithRotation", "com rotação"},
    {"Config_Language", "Idioma"},
    {"Config_RandImgTitle", "Imagens do menu"},
    {"Config_RandImgFixed", "Sempre as mesmas"},
    {"Config_RandImgAlt", "Mudar a cada vez"},
    {"Words_Pieces", "Peças"},

    {"Tutorial_difficultyCongrats", "Parabéns!"},
    {"Tutorial_difficultyNivel", "Nível"},
    {"Tutorial_difficultyUnlocked", "Desbloqueado"},
    {"Tutorial_difficultyHowTo2", "Ganhe 10 estrelas em um nível para desbloquear o próximo."},
    {"Tutorial_difficultyLocked", "Bloqueado"},
    {"Tutorial_difficultyMissing1",
     "Este nível ainda está bloqueado. Estrelas que faltam no seu nível desbloqueado mais alto: "},
    {"Tutorial_difficultyMissing2", "."},

    {"Easy", "Fácil"},
    {"Medium", "Médio"},
    {"MediumHard", "Médio-difícil"},
    {"Hard", "Difícil"},
    {"Impossible", "Impossível"},

    {"Points_ExtraFast", "Rápido! "},
    {"Game_Leave", "Sair deste jogo? Seu progresso será perdido."},
    {"Game_KeptOffer", "Você tem um jogo não terminado. Continuar de onde parou?"},
    {"Game_KeptPlaced", "peças colocadas"},
    {"Game_Continue", "Continuar"},
    {"Game_NewGame", "Novo jogo"},
    {"Game_Restart", "Começar este quebra-cabeça de novo? Seu progresso será perdido."},

    {"EndGame_PiecesRight", "Peças colocadas:"},
    {"EndGame_AmountOfPieces", " peças = "},
    {"EndGame_Points", "pts"},
    {"EndGame_Fast", "Bônus de rapidez:"},
    {"EndGame_TimeLeft", "Tempo restante de "},
    {"EndGame_Minutes", " minutos:"},
    {"EndGame_Seconds", " segundos = "},
    {"EndGame_TotalScore", "Pontuação total: "},
    {"EndGame_NewRecord", "Novo recorde!"},
    {"EndGame_OldRecord", "Seu recorde: "},
    {"EndGame_TryAgain", "Tente de novo para superá-lo!"},

    {"SavePuzzle_SavePuzzleTo", "Onde você quer salvar seu quebra-cabeça?"},
    {"SavePuzzle_PuzzleSaved", "Seu quebra-cabeça foi salvo no álbum de fotos."},
    {"SavePuzzle_PuzzleSavedIn", "Seu quebra-cabeça foi salvo nesta pasta:"},
    {"SavePuzzle_EmailContent", "Terminei este quebra-cabeça no Tilsora. Dê uma olhada!"},
    {"SavePuzzle_PuzzleNotSaved", "Não foi possível salvar seu quebra-cabeça no álbum de fotos."},
    {"SavePuzzle_NoEmail", "Não foi possível abrir um programa de e-mail."},

    {"Rate_Popup", "Está gostando do Tilsora? Reserve um momento para avaliá-lo. Obrigado!"},
    {"Rate_Now", "Avaliar agora"},
    {"Rate_Later", "Mais tarde"},
    {"Rate_No", "Não, obrigado"},

    {"Cat_CreateMyOwnPuzzle", "Crie seu quebra-cabeça"},
    {"Cat_MyCustomPuzzles", "Meus quebra-cabeças"},
    {"Cat_YourPhotoHere", "Sua foto aqui"},
    {"Cat_SurpriseMe", "Surpreenda-me!"},
    {"Cat_RandomPuzzle", "Quebra-cabeça aleatório"},
    {"Cat_Animals", "Animais"},
    {"Cat_Butterflies", "Borboletas"},
    {"Cat_Cars", "Carros"},
    {"Cat_Landscapes", "Paisagens"},
    {"Cat_Music", "Música"},
    {"Cat_Nature", "Natureza"},
    {"Cat_Spiders", "Aranhas"},
    {"Cat_Universe", "Universo"},
    {"Cat_Urban", "Cidades"},
    {"Cat_Christmas", "Natal"},
    {"Cat_SeaLife", "Vida marinha"},
    {"Cat_HotAirBalloons", "Balões de ar quente"},
    {"Cat_Fireworks", "Fogos de artifício"},
    {"Cat_Flowers", "Flores"},
    {"Cat_Birds", "Pássaros"},
    {"Cat_Mountains", "Montanhas"},

    {"Create_UseAlbum", "Escolher uma foto"},
    {"Create_UseCamera", "Tirar uma foto"},
    {"Create_CameraNotFound", "Esta fonte de fotos não está disponível neste aparelho."},
    {"Create_CameraCard", "Câmera"},
    {"Create_AlbumCard", "Álbum"},
    {"Create_DropHint", "Você também pode soltar um arquivo de imagem nesta janela."},
    {"Create_Destroy", "Descartar esta foto?"},
    {"Create_NotAPicture", "Este arquivo não é uma imagem que possa ser aberta."},
    {"Create_PictureTooLarge", "Esta imagem é grande demais para ser aberta."},
    {"Create_CameraFailed", "A câmera não conseguiu tirar a foto."},
    {"Create_PuzzleNotSaved", "Não foi possível salvar seu quebra-cabeça."},

    {"SlideView_Destroy", "Apagar esta imagem e suas pontuações?"},
    {"ReDownload", "Baixar de novo"},
    {"tapToRotate", "Neste nível as peças começam giradas. Toque em uma peça para girá-la."},

    {"Download_Title", "Baixar"},
    {"Download_downloading", "Baixando…"},
    {"Download_failed", "Não foi possível baixar as imagens. Tente novamente mais tarde."},
    {"Download_notFinished", "O download ainda não terminou. Sair mesmo assim?"},
    {"Download_Error", "O download deste pacote não terminou. Baixar de novo?"},
    {"DownloadBundle_unlocked", "Cinco imagens novas para baixar de graça! Toque no botão para obtê-las."},
    {"Updating", "Atualizando…"},

    {"CheatItems_spot_title", "Encaixe"},
    {"CheatItems_spot_desc", "Coloca uma peça no lugar certo."},
    {"CheatItems_grid_title", "Grade"},
    {"CheatItems_grid_desc", "Coloca uma grade sobre o tabuleiro."},
    {"CheatItems_mirage_title", "Miragem"},
    {"CheatItems_mirage_desc", "Mostra a imagem esmaecida sobre o tabuleiro."},
};

}  // namespace

// Gives a view over the whole table in the order written above, without allocating or copying. A
// caller looks a text up by key, as findText does, and gets an empty view when the key is absent;
// the translator's getString turns a failed lookup into an error text, or into the suffix when one
// was passed. For example, the key "Cat_" with the suffix "Sea Life" is looked up as
// "Cat_SeaLife", which this table gives as "Vida marinha". Renaming a Cat_ key here therefore
// makes that lookup miss, though the file still compiles, since keys are plain strings the
// compiler does not check.
std::span<const TranslationEntry> portugueseStrings() { return kStrings; }

}  // namespace tilsora
