import time

import pytest


@pytest.fixture
def folder(tmp_path):
    f = tmp_path / "out"
    f.mkdir()
    for name in ("Oxtavel_clean_a_0.wav", "Oxtavel_clean_b_1.WAV", "Oxtavel_clean_c_30_0.wav",
                 "oxtavel_clean_d_0.wav", "Oxtavel_clean_e_0.txt", "notes.wav"):
        (f / name).write_text("x")
    (f / "sub").mkdir()
    (f / "sub" / "Oxtavel_clean_a_0.wav").write_text("x")
    return f


def names(folder):
    return sorted(p.name for p in folder.iterdir())


def test_given_paths_only(denoise, folder, tmp_path):
    other = tmp_path / "Oxtavel_clean_a_0.wav"
    other.write_text("x")
    given = [folder / "Oxtavel_clean_a_0.wav", str(folder / "Oxtavel_clean_b_1.WAV"), other,
             folder / "oxtavel_clean_d_0.wav", folder / "notes.wav", folder / "sub" / "Oxtavel_clean_a_0.wav",
             folder / "Oxtavel_clean_gone_0.wav"]
    # Two deleted and one that was not there; the rest is neither touched nor counted.
    assert denoise.remove(given, folder) == 3
    assert names(folder) == ["Oxtavel_clean_c_30_0.wav", "Oxtavel_clean_e_0.txt", "notes.wav",
                             "oxtavel_clean_d_0.wav", "sub"]
    assert other.exists() and (folder / "sub" / "Oxtavel_clean_a_0.wav").exists()


def test_relative_paths_and_folder(denoise, folder, monkeypatch):
    monkeypatch.chdir(folder.parent)
    assert denoise.remove(["out/./Oxtavel_clean_a_0.wav", "out/sub/../Oxtavel_clean_c_30_0.wav"], "out") == 2
    assert denoise.remove(None, "out") == 0
    assert denoise.remove([], "out", None) == 0


def test_sweep_with_an_empty_keep_list(denoise, folder):
    assert denoise.remove(None, folder, []) == 3
    assert names(folder) == ["Oxtavel_clean_e_0.txt", "notes.wav", "oxtavel_clean_d_0.wav", "sub"]


def test_keep_spares_by_name_in_any_case_and_folder(denoise, folder):
    keep = ["/elsewhere/OXTAVEL_CLEAN_B_1.wav", "Oxtavel_clean_c_30_0.wav"]
    # A given path goes even when keep names it.
    assert denoise.remove([folder / "Oxtavel_clean_c_30_0.wav"], folder, keep) == 2
    assert names(folder) == ["Oxtavel_clean_b_1.WAV", "Oxtavel_clean_e_0.txt", "notes.wav",
                             "oxtavel_clean_d_0.wav", "sub"]


def test_keep_with_a_missing_folder(denoise, tmp_path):
    assert denoise.remove([tmp_path / "none" / "Oxtavel_clean_x_0.wav"], tmp_path / "none", []) == 1


def test_undeletable_path_is_tried_three_times_and_not_counted(denoise, folder):
    (folder / "Oxtavel_clean_dir_0.wav").mkdir()
    t = time.monotonic()
    assert denoise.remove([folder / "Oxtavel_clean_dir_0.wav", folder / "Oxtavel_clean_a_0.wav"], folder) == 1
    assert time.monotonic() - t >= 0.85
    assert (folder / "Oxtavel_clean_dir_0.wav").is_dir()


def test_entries_that_are_not_paths(denoise, folder):
    with pytest.raises(TypeError):
        denoise.remove([3], folder)
    with pytest.raises(TypeError):
        denoise.remove(None, folder, [None])


def test_names_and_folders_compare_in_the_host_lower_case(denoise, tmp_path):
    folder = tmp_path / "ÉTÉ"
    folder.mkdir()
    for name in ("Oxtavel_clean_Émile_0.wav", "Oxtavel_clean_Øre_0.wav", "Oxtavel_clean_x_0.wav"):
        (folder / name).write_text("x")
    assert denoise.remove([folder / "Oxtavel_clean_x_0.wav"], tmp_path / "été", ["OXTAVEL_CLEAN_éMILE_0.WAV"]) == 1
    assert denoise.remove(None, folder, ["OXTAVEL_CLEAN_éMILE_0.WAV"]) == 1
    assert names(folder) == ["Oxtavel_clean_Émile_0.wav"]
