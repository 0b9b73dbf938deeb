// Placeholder until the window backend lands.
namespace platform::sdl {}
