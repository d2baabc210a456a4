// The player module's side: libopenmpt's functions in a table. Built into
// tessaly-openmpt.so only (sound/engine/CMakeLists.txt).
#include "sound/engine/player.h"

// Hands out libopenmpt's functions as one constant table, which lives as long as the module stays
// loaded. C linkage keeps the name plain, so that the loader finds it by playerModuleEntry. The
// entries are matched to PlayerCalls by position alone: swapping two of the same type, such as the
// order and pattern counts, would still compile.
extern "C" __attribute__((visibility("default"))) const PlayerCalls *TessalyPlayerCalls(void)
{
    static const PlayerCalls calls{
        playerModuleVersion,
        openmpt_log_func_silent,
        openmpt_error_func_store,
        openmpt_free_string,
        openmpt_probe_file_header,
        openmpt_module_ext_create_from_memory,
        openmpt_module_ext_destroy,
        openmpt_module_ext_get_module,
        openmpt_module_ext_get_interface,
        openmpt_module_get_metadata,
        openmpt_module_get_num_orders,
        openmpt_module_get_num_patterns,
        openmpt_module_get_num_samples,
        openmpt_module_get_num_instruments,
        openmpt_module_get_num_channels,
        openmpt_module_get_current_speed,
        openmpt_module_get_current_tempo,
        openmpt_module_get_duration_seconds,
        openmpt_module_set_repeat_count,
        openmpt_module_set_position_order_row,
        openmpt_module_read_interleaved_float_stereo,
    };
    return &calls;
}
