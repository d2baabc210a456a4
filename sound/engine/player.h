// The module player (libopenmpt) as the engine calls it: a table of its
// functions, from the player module (tessaly-openmpt.so beside the program),
// loaded when the engine first reads a module, so that a silent run never
// loads libopenmpt and what it pulls in.
#pragma once
#include <cstddef>

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

constexpr char playerModuleFile[] = "tessaly-openmpt.so";
constexpr char playerModuleEntry[] = "TessalyPlayerCalls";
// Raised whenever PlayerCalls changes (see SdlModule's version).
constexpr int playerModuleVersion = 1;

struct PlayerCalls {
    int version;
    decltype(&openmpt_log_func_silent) log_func_silent;
    decltype(&openmpt_error_func_store) error_func_store;
    decltype(&openmpt_free_string) free_string;
    decltype(&openmpt_probe_file_header) probe_file_header;
    decltype(&openmpt_module_ext_create_from_memory) module_ext_create_from_memory;
    decltype(&openmpt_module_ext_destroy) module_ext_destroy;
    decltype(&openmpt_module_ext_get_module) module_ext_get_module;
    decltype(&openmpt_module_ext_get_interface) module_ext_get_interface;
    decltype(&openmpt_module_get_metadata) module_get_metadata;
    decltype(&openmpt_module_get_num_orders) module_get_num_orders;
    decltype(&openmpt_module_get_num_patterns) module_get_num_patterns;
    decltype(&openmpt_module_get_num_samples) module_get_num_samples;
    decltype(&openmpt_module_get_num_instruments) module_get_num_instruments;
    decltype(&openmpt_module_get_num_channels) module_get_num_channels;
    decltype(&openmpt_module_get_current_speed) module_get_current_speed;
    decltype(&openmpt_module_get_current_tempo) module_get_current_tempo;
    decltype(&openmpt_module_get_duration_seconds) module_get_duration_seconds;
    decltype(&openmpt_module_set_repeat_count) module_set_repeat_count;
    decltype(&openmpt_module_set_position_order_row) module_set_position_order_row;
    decltype(&openmpt_module_read_interleaved_float_stereo) module_read_interleaved_float_stereo;
};

// The player module's one exported symbol, named playerModuleEntry.
extern "C" typedef const PlayerCalls *PlayerEntryFunction(void);

// The player, its module loaded on the first call. Null when it cannot be
// had; the reason is then written to standard error, once.
const PlayerCalls *Player(void);
