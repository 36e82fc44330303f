// The game's texts in English and Portuguese, and the lookup that fills in the level, the
// continue prices, the completion, the day's reward and the advertisement bonus.
#include "Scripts/Translate.h"

#include <string_view>
#include <vector>

#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/Settings.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {

struct Entry {
  const char* key;
  const char* english;
  const char* portuguese;
};

// Every text but the five built from the others and the one that names a games site.
constexpr Entry kTexts[] = {
    {"notice", "THIS GAME IS UNDER DEVELOPMENT.\nNew bikes, vehicles and tracks are coming soon.",
     "ESTE JOGO ESTÁ EM DESENVOLVIMENTO.\nNovas motos, veículos e pistas estão chegando em breve."},
    {"finish", "FINISH",
     "CHEGADA"},
    {"levelX", "LEVEL {level}",
     "FASE {level}"},
    {"start", "START!",
     "COMEÇOU!"},
    {"levelFinished", "LEVEL {level} FINISHED",
     "FASE {level} FINALIZADA"},
    {"level", "Level",
     "Fase"},
    {"goRace", "GO RACE",
     "CORRER"},
    {"close", "CLOSE!",
     "PERTO!"},
    {"back", "BACK",
     "VOLTAR"},
    {"balance", "BALANCE",
     "EQUILÍBRIO"},
    {"fell", "FELL",
     "CAIU"},
    {"lose", "TRY AGAIN",
     "TENTE OUTRA VEZ"},
    {"timesUp", "TIME'S UP",
     "TEMPO ESGOTADO"},
    {"unlockFor", "UNLOCK\nFOR",
     "DESBLOQUEAR\nPOR"},
    {"continueForCristal", "Continue for {cristal} cristal?",
     "Continuar por {cristal} cristal?"},
    {"continueForCristals", "Continue for {cristals} cristals?",
     "Continuar por {cristals} cristais?"},
    {"continue", "CONTINUE",
     "CONTINUAR"},
    {"items", "Items",
     "Itens"},
    {"total", "TOTAL",
     "TOTAL"},
    {"distanceTraveled", "Distance Traveled",
     "Distância Percorrida"},
    {"wheeling", "Wheeling",
     "Empinada"},
    {"topspeed", "Top Speed",
     "Velocidade Máxima"},
    {"closeOvertakes", "Close Overtakes",
     "Ultrapassagens Perto"},
    {"stats", "STATS",
     "ESTATÍSTICAS"},
    {"falls", "Falls",
     "Quedas"},
    {"raceFinishes", "Race Finishes",
     "Corridas Finalizadas"},
    {"bikesUnlocked", "Bikes Unlocked",
     "Motos Desbloqueadas"},
    {"moneyEarned", "Money Earned",
     "Dinheiro Ganho"},
    {"moneySpent", "Money Spent",
     "Dinheiro Gasto"},
    {"timeRacing", "Time Racing",
     "Tempo Correndo"},
    {"paused", "PAUSED",
     "PAUSADO"},
    {"resume", "RESUME",
     "PROSSEGUIR"},
    {"creditsAndMore", "Credits and More",
     "Créditos e Mais"},
    {"moreFreeGames", "More Free Games",
     "Mais Jogos Grátis"},
    {"open", "OPEN",
     "ABRIR"},
    {"soundFx", "SOUND FX",
     "EFEITOS SONOROS"},
    {"music", "MUSIC",
     "MÚSICA"},
    {"accelerometer", "ACCELEROMETER",
     "ACELERÔMETRO"},
    {"buttons", "BUTTONS",
     "BOTÕES"},
    {"manualTransmission", "MANUAL TRANSMISSION",
     "TRANSMISSÃO MANUAL"},
    {"setButtons", "SET BUTTONS",
     "MODIFICAR BOTÕES"},
    {"finish2", "FINISH",
     "FINALIZAR"},
    {"chooseControls", "CHOOSE STEER CONTROLS",
     "ESCOLHA OS CONTROLES DE DIREÇÃO"},
    {"txtRewarded", "WATCH THE AD AND EARN {bonus} BONUS",
     "ASSISTA AO ANÚNCIO E GANHE {bonus} DE BÔNUS"},
    {"internetRequired", "INTERNET REQUIRED",
     "REQUER INTERNET"},
    {"loadingVideo", "LOADING AD...",
     "CARREGANDO ANÚNCIO..."},
    {"internetNotFound", "INTERNET NOT FOUND",
     "INTERNET NÃO ENCONTRADA"},
    {"dailyReward", "$$$ DAILY REWARD $$$",
     "$$$ RECOMPENSA DIÁRIA $$$"},
    {"dailyRewardDescr", "Play every day and earn free money!\nToday you earn $ {$}!",
     "Jogue todos os dias e ganhe dinheiro grátis!\nHoje, você ganha $ {$}!"},
    {"achievements", "ACHIEVEMENTS",
     "REALIZAÇÕES"},
    {"achievementUnlocked", "ACHIEVEMENT UNLOCKED",
     "REALIZAÇÃO DESBLOQUEADA"},
    {"timeBeginner", "BEGINNER RIDER",
     "PILOTO INICIANTE"},
    {"timeBeginnerDescr", "2 minutes riding.",
     "2 minutos pilotando."},
    {"timeRising", "RISING RIDER",
     "CRESCENDO NA PILOTAGEM"},
    {"timeRisingDescr", "1 hour riding.",
     "1 hora pilotando."},
    {"timeGreat", "GREAT RIDER",
     "GRANDE NA PILOTAGEM"},
    {"timeGreatDescr", "10 hours riding.",
     "10 horas pilotando."},
    {"timeProfessional", "PROFESSIONAL RIDER",
     "PROFISSIONAL NA PILOTAGEM"},
    {"timeProfessionalDescr", "24 hours riding.",
     "24 horas pilotando."},
    {"timeExpert", "EXPERT RIDER",
     "PILOTO ESPECIALISTA"},
    {"timeExpertDescr", "240 hours riding.",
     "240 horas pilotando."},
    {"wheelieStarter", "WHEELIE STARTER",
     "INICIANTE NA EMPINADA"},
    {"wheelieStarterDescr", "Done 10 wheelie points.",
     "Fez 10 pontos empinando."},
    {"wheelieRising", "RISING IN WHEELING",
     "CRESCENDO NA EMPINADA"},
    {"wheelieRisingDescr", "Done 500 wheelie points.",
     "Fez 500 pontos empinando."},
    {"wheelieGreat", "GREAT IN WHEELING",
     "GRANDE NA EMPINADA"},
    {"wheelieGreatDescr", "Done 1000 wheelie points.",
     "Fez 1000 pontos empinando."},
    {"wheelieProfessional", "PROFESSIONAL IN WHEELING",
     "PROFISSIONAL NA EMPINADA"},
    {"wheelieProfessionalDescr", "Done 5000 wheelie points.",
     "Fez 5000 pontos empinando."},
    {"wheelieExpert", "EXPERT IN WHEELING",
     "ESPECIALISTA NA EMPINADA"},
    {"wheelieExpertDescr", "Done 10000 wheelie points",
     "Fez 10000 pontos empinando."},
    {"moneyMaker", "MONEY MAKER",
     "GANHADOR DE DINHEIRO"},
    {"moneyMakerDescr", "Earned $ 5k.",
     "Ganhou $ 5 mil."},
    {"moneyGreatMaker", "GREAT MONEY MAKER",
     "GRANDE GANHADOR DE DINHEIRO"},
    {"moneyGreatMakerDescr", "Earned $ 10k.",
     "Ganhou $ 10 mil."},
    {"moneyProfessionalMaker", "PROFESSIONAL MONEY MAKER",
     "GANHADOR DE DINHEIRO PROFISSIONAL"},
    {"moneyProfessionalMakerDescr", "Earned $ 50k.",
     "Ganhou $ 50 mil."},
    {"moneyBossMaker", "BOSS MONEY MAKER",
     "GANHADOR DE DINHEIRO CHEFE"},
    {"moneyBossMakerDescr", "Earned $ 100k.",
     "Ganhou $ 100 mil."},
    {"levelBreaker", "LEVEL BREAKER",
     "QUEBRADOR DE FASES"},
    {"levelBreakerDescr", "Unlocked 10 levels.",
     "Desbloqueou 10 fases."},
    {"levelDestroyer", "LEVEL DESTROYER",
     "DESTRUIDOR DE FASES"},
    {"levelDestroyerDescr", "Unlocked 20 levels.",
     "Desbloqueou 20 fases."},
    {"levelSmasher", "LEVEL SMASHER",
     "ESMAGADOR DE FASES"},
    {"levelSmasherDescr", "Unlocked 50 levels.",
     "Desbloqueou 50 fases."},
    {"levelCrusher", "LEVEL CRUSHER",
     "TRITURADOR DE FASES"},
    {"levelCrusherDescr", "Unlocked 100 levels.",
     "Desbloqueou 100 fases."},
    {"bikeCollector", "BIKE COLLECTOR",
     "COLECIONADOR DE MOTOS"},
    {"bikeCollectorDescr", "Bought 5 bikes.",
     "Comprou 5 motos."},
    {"bikeGreatCollector", "GREAT BIKE COLLECTOR",
     "GRANDE COLECIONADOR DE MOTOS"},
    {"bikeGreatCollectorDescr", "Bought 10 bikes.",
     "Comprou 10 motos."},
    {"bikeSuperCollector", "SUPER BIKE COLLECTOR",
     "SUPER COLECIONADOR DE MOTOS"},
    {"bikeSuperCollectorDescr", "Bought 15 bikes.",
     "Comprou 15 motos."},
    {"speedHigh", "HIGH SPEED",
     "ALTA VELOCIDADE"},
    {"speedHighDescr", "Reached 100 km/h.",
     "Atingiu 100 km/h."},
    {"speedVeryHigh", "VERY HIGH SPEED",
     "MUITO ALTA VELOCIDADE"},
    {"speedVeryHighDescr", "Reached 200 km/h.",
     "Atingiu 200 km/h."},
    {"speedSuperHigh", "SUPER HIGH SPEED",
     "SUPER ALTA VELOCIDADE"},
    {"speedSuperHighDescr", "Reached 300 km/h.",
     "Atingiu 300 km/h."},
    {"speedHyperHigh", "HYPER HIGH SPEED",
     "HIPER ALTA VELOCIDADE"},
    {"speedHyperHighDescr", "Reached 400 km/h.",
     "Atingiu 400 km/h."},
    {"closeAlmostAccident", "ALMOST ACCIDENT",
     "QUASE ACIDENTE"},
    {"closeAlmostAccidentDescr", "Done 2 close overtakes",
     "Fez 2 ultrapassagens perto"},
    {"closeDangerousRiding", "DANGEROUS RIDING",
     "PILOTAGEM PERIGOSA"},
    {"closeDangerousRidingDescr", "Done 50 close overtakes",
     "Fez 50 ultrapassagens perto"},
    {"closeLivingDangerously", "LIVING DANGEROUSLY",
     "VIVENDO PERIGOSAMENTE"},
    {"closeLivingDangerouslyDescr", "Done 500 close overtakes",
     "Fez 500 ultrapassagens perto"},
    {"mode1", "EASY MODE",
     "MODO FÁCIL"},
    {"mode2", "TIME MODE",
     "MODO TEMPO"},
    {"mode3", "TRAVEL MODE",
     "MODO VIAGEM"},
    {"txtMode1", "Just reach the finish line without fall ({completed}% completed).",
     "Apenas cruze a linha de chegada sem cair ({completed}% completado)."},
    {"txtMode2", "Reach the finish line before the time runs out ({completed}% completed).",
     "Cruze a linha de chegada antes do tempo acabar ({completed}% completado)."},
    {"txtMode3", "Ride in long tracks ({completed}% completed).",
     "Pilote em longas pistas ({completed}% completado)."},
    {"txtMode2Locked", "Finish 10 levels of EASY MODE to unclock this game mode.",
     "Finalize 10 fases do MODO FÁCIL para desbloquear esse modo de jogo."},
    {"txtMode3Locked", "Finish 10 levels of TIME MDE to unclock this game mode.",
     "Finalize 10 fases do MODO TEMPO para desbloquear esse modo de jogo."},
    {"completed", "completed",
     "completado"},
    {"year", "Year",
     "Ano"},
    {"cylinder", "Cylinder",
     "Cilindro"},
    {"topSpeed", "TOP SPEED",
     "VELOCIDADE MÁXIMA"},
    {"acceleration", "ACCELERATION",
     "ACELERAÇÃO"},
    {"brakes", "BRAKES",
     "FREIOS"},
    {"handling", "HANDLING",
     "PILOTAGEM"},
    {"upgradeSpeed", "Change transmission and engine parts to upgrade the top speed by 10%.",
     "Modifica partes da transmissão e motor para melhorar a velocidade máxima em 10%."},
    {"upgradeAcceleration", "Change intake and engine parts to upgrade the acceleration by 10%.",
     "Modifica partes da alimentação e motor para melhorar a aceleração em 10%."},
    {"upgradeBrakes", "Change brake parts to upgrade the braking by 10%.",
     "Modifica partes dos freios para melhorar a frenagem em 10%."},
    {"upgradeHandling", "Change tires to upgrade the handling by 10%.",
     "Modifica os pneus para melhorar a pilotagem em 10%."},
    {"buyFor", "BUY FOR $ ",
     "COMPRAR POR $ "},
    {"cancel", "CANCEL",
     "CANCELAR"},
    {"graphicsProgrammingMusic", "GRAPHICS, PROGRAMMING & MUSIC",
     "GRÁFICOS, PROGRAMAÇÃO & MÚSICA"},
    {"velmaro", "Velmaro",
     "Velmaro"},
    {"thanks", "THANKS",
     "AGRADECIMENTOS"},
    {"txtThanks", "You: for playing this game.\nGod: for being so great and good.",
     "Você: por jogar este jogo.\nDeus: por ser tão grande e bom."},
    {"txtTavrin", "\"There is no way to peace. Peace is the way.\" Tavrin",
     "\"Não há caminho para a paz. A paz é o caminho.\" Tavrin"},
    {"txtYoutube", "Visit the Youtube channel to follow game launches, updates and more.",
     "Visite e se inscreva no canal do Youtube para acompanhar lançamentos de jogos, atualizações e mais."},
    {"txtGoogleplay", "See all developer games on Google Play Store.",
     "Ver todos os jogos do desenvolvedor na Google Play Store."},
    {"txtFacebook", "Like the Bramvell fanpage on Facebook.",
     "Curta a página Kestrova no Facebook."},
};

// Texts the game shows besides the dictionary's: what the notice of a save that did not
// land says, by why it did not, and the few words of the keys' and tilt's own notices.
constexpr Entry kSaveNotices[] = {
    {"saveNoRoom",
     "THE GAME COULD NOT BE SAVED.\nThe device is full: free some space and the next save will "
     "keep your progress.",
     "NÃO FOI POSSÍVEL SALVAR O JOGO.\nO aparelho está cheio: libere espaço e o próximo "
     "salvamento guardará seu progresso."},
    {"saveReadOnly",
     "THE GAME COULD NOT BE SAVED.\nThe game may not write to its data folder, so your progress "
     "is not kept.",
     "NÃO FOI POSSÍVEL SALVAR O JOGO.\nO jogo não tem permissão para gravar na sua pasta de "
     "dados, então seu progresso não é guardado."},
    {"saveInUse",
     "ANOTHER COPY OF THE GAME IS OPEN.\nProgress made in this copy will not be saved.",
     "OUTRA CÓPIA DO JOGO ESTÁ ABERTA.\nO progresso feito nesta cópia não será salvo."},
    {"saveFailed",
     "THE GAME COULD NOT BE SAVED.\nThe save file could not be written, so your progress is not "
     "kept.",
     "NÃO FOI POSSÍVEL SALVAR O JOGO.\nO arquivo do jogo salvo não pôde ser gravado, então seu "
     "progresso não é guardado."},
    // Why the tilt steering choice is greyed out, and the question before leaving the game.
    {"tiltUnavailable", "NO TILT SENSOR OR GAMEPAD", "SEM SENSOR DE INCLINAÇÃO OU CONTROLE"},
    {"quitAsk", "QUIT THE GAME?", "SAIR DO JOGO?"},
    {"quitYes", "QUIT", "SAIR"},
};

constexpr const char* kComposite[] = {"txtStats", "txtFinishStats", "txtFinishStatsNoItem",
                                      "txtCredits", "txtDailyReward"};

// The games-site sentence carries the site's address, which is configuration.
std::string WebsiteText(int lang) {
  if (lang == 0)
    return "Visit " + GameConfig::Get("gamesSiteEn") + " and play hundreds of free games.";
  return "Visite " + GameConfig::Get("gamesSitePt") + " e jogue centenas de jogos grátis.";
}

// The entry as stored, without placeholders; empty when missing.
const std::string& Stored(const std::string& key) {
  static const std::string none;
  const auto it = Translate::dic.find(key);
  return it == Translate::dic.end() ? none : it->second;
}

void ReplaceAll(std::string& text, std::string_view what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

std::string Lines(std::initializer_list<const char*> keys) {
  std::string text;
  for (const char* key : keys) text += Stored(key) + "\n";
  return text;
}

}  // namespace

void Translate::Describe(TypeBuilder<Translate>& b) {
  b.Field("id", &Translate::id)
      .Static("set", &set)
      .OnReset([] {
        dic.clear();
        settingsClass.Reset();
        dailyRewardSource = nullptr;
      })
      .Method("TranslateText", &Translate::TranslateText);
}

void Translate::SetDic() {
  Settings* settings = Settings::Live();
  settingsClass = settings;
  if (set) return;
  // Without a settings record the game speaks its default language.
  const int lang = settings ? settings->lang : 1;
  dic.reserve(kKeys);
  for (const auto& [key, english, portuguese] : kTexts)
    dic.try_emplace(key, lang == 0 ? english : portuguese);
  dic.try_emplace("txtWebsite", WebsiteText(lang));
  for (const char* key : kComposite) dic.try_emplace(key, GetLongText(key));
  set = true;
}

void Translate::ResetDic() {
  dic.clear();
  set = false;
}

std::string Translate::GetTranslation(const std::string& id) {
  const auto it = dic.find(id);
  if (it == dic.end()) {
    Debug::Log("Translate: no text for key \"" + id + "\"");
    return id;
  }
  std::string text = it->second;
  if (text.find('{') == std::string::npos) return text;
  ReplaceAll(text, "{level}", std::to_string(LevelManager::level));
  ReplaceAll(text, "{cristal}", "1");
  ReplaceAll(text, "{cristals}", "2");
  ReplaceAll(text, "{completed}", FloatToText(LevelManager::pctCompleted));
  ReplaceAll(text, "{$}", FloatToText(dailyRewardSource ? dailyRewardSource() : 0.0f));
  ReplaceAll(text, "{bonus}", "$ " + FloatToText(Game::GetBonusReward()));
  return text;
}

std::string Translate::GetNoticeText(const std::string& id) {
  const Settings* settings = Settings::Live();
  const bool english = settings && settings->lang == 0;
  for (const auto& [key, englishText, portugueseText] : kSaveNotices)
    if (id == key) return english ? englishText : portugueseText;
  Debug::Log("Translate: no notice text for key \"" + id + "\"");
  return id;
}

std::string Translate::GetLongText(const std::string& id) {
  if (id == "txtStats")
    return Lines({"raceFinishes", "distanceTraveled", "timeRacing", "falls", "moneyEarned",
                  "moneySpent", "bikesUnlocked", "closeOvertakes", "wheeling", "topspeed"});
  if (id == "txtFinishStats")
    return Lines({"distanceTraveled", "level", "closeOvertakes", "wheeling", "topspeed", "items",
                  "total"});
  if (id == "txtFinishStatsNoItem")
    return Lines({"distanceTraveled", "level", "closeOvertakes", "wheeling", "topspeed", "total"});
  if (id == "txtCredits")
    return Stored("graphicsProgrammingMusic") + "\n" + Stored("velmaro") + "\n\n" + Stored("thanks") +
           "\n" + Stored("txtThanks") + "\n\n" + Stored("txtTavrin");
  if (id == "txtDailyReward") return Stored("dailyReward") + "\n" + Stored("dailyRewardDescr");
  return {};
}

void Translate::Apply(GameObject& obj, const std::string& key) {
  Translate* translate = obj.GetComponent<Translate>();
  if (!translate) translate = obj.AddComponent<Translate>();
  translate->id = key;
  translate->TranslateText();
}

void Translate::TranslateUnder(GameObject& root) {
  std::vector<Translate*> labels;
  root.GetComponentsInChildren<Translate>(labels);
  for (Translate* label : labels)
    if (!label->translated_) label->TranslateText();
}

void Translate::Start() {
  if (!translated_) TranslateText();
}

void Translate::TranslateText() {
  if (id.empty() || !set) return;
  translated_ = true;
  // Plain, rich-text and 3D text are all one label kind here.
  const std::string text = GetTranslation(id);
  if (Label* label = gameObject().GetComponent<Label>()) label->text = text;
}

}  // namespace motovia
