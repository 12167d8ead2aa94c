// A module the loader's tests open beside the test program.
extern "C" int quillbox_loader_test_answer()
{
    return 42;
}
