#pragma once
// The game's context object: every service start-up makes, reachable from every scene.
namespace tilsora {
struct App;
}
